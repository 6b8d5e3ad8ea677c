/*
 * Turns a constant table of translated texts into one string table and picks the language in which
 * it answers. GetTable asks GetEntries for the entry map, which BuildEntries fills from kRows;
 * both results stay in function-local statics, so the work is done once, on first use. A locale id
 * comes in through SelectLocale, which maps it with LocaleFor and sets the result on the shared
 * table. No earlier call is needed, since SelectLocale builds the table itself when nothing has
 * yet. A text's position in its row is its only link to a language, so kRows and kLocales must
 * change together.
 */
#include "ZEKFramework/ControlBase/FrameworkStrings.h"

#include <algorithm>
#include <cstddef>

namespace ZEK::FrameworkStrings {

namespace {

// One string id with its texts in the order of kLocales.
struct Row {
    // Key of the finished map entry, so it must be unique among the rows. Nothing here checks
    // that: a repeated id compiles, and the later row takes the place of the earlier one. The
    // pointer refers to a string literal, which lives for the whole program and is never freed.
    const char16_t* id;
    // The array length follows kLocales, but the compiler checks it in one direction only. A row
    // with too many texts is an error, while a row with too few compiles and leaves null pointers
    // at its end, so a new locale needs a new text in each row. Placeholders must keep the same
    // number, kind and order in all texts of a row: FILE_DIALOG_EXIT_STATUS has %s before %d in
    // each language, and a translation that swapped them would no longer fit arguments passed in
    // that order. Where singular and plural are the same word, as for Japanese hours, both ids
    // still carry the text.
    std::array<const char16_t*, kLocales.size()> texts;
};

// clang-format off
const Row kRows[] = {
    {u"UNDO_IN_PROGRESS", {u"Undo in progress...", u"Deshaciendo...", u"Rückgängig wird ausgeführt...", u"元に戻しています...", u"Annulation en cours...", u"Annullamento in corso...", u"실행 취소 진행 중...", u"復原中...", u"取消进行中..."}},
    {u"REDO_IN_PROGRESS", {u"Redo in progress...", u"Rehaciendo...", u"Wiederholen wird ausgeführt...", u"やり直しています...", u"Rétablissement en cours…", u"Ripetizione in corso...", u"재실행 진행 중...", u"取消復原中...", u"重做进行中..."}},
    {u"EXCEPTION_ID", {
        u"The application has encountered Error ID %d.  Please contact Kestro Technical Support.",
        u"La aplicación devolvió un error. ID: %d.  Ponte en contacto con el soporte técnico de Kestro.",
        u"Der Fehler mit der ID %d ist aufgetreten.  Bitte kontaktieren Sie den Technischen Support von Kestro.",
        u"アプリケーションでエラーID %d が発生しました。  Kestro テクニカル サポートにご連絡ください。",
        u"L'application a rencontré l'erreur ID %d.  Veuillez contacter l'assistance technique de Kestro.",
        u"Si è verificato l'errore ID %d nell'applicazione.  Rivolgersi al servizio di assistenza tecnica di Kestro.",
        u"해당 어플리케이션에 오류 ID %d가 발생했습니다.  Kestro 기술 지원에 연락하시기 바랍니다.",
        u"應用程式發生錯誤 ID %d。  請聯絡 Kestro 技術支援。",
        u"该应用程序遇到错误 ID %d。  请联系 Kestro 技术支持。"}},
    {u"EDIT_CUT", {u"Cut", u"Cortar", u"Ausschneiden", u"切り取り", u"Couper", u"Taglia", u"자르기", u"剪下", u"剪切"}},
    {u"EDIT_COPY", {u"Copy", u"Copiar", u"Kopieren", u"コピー", u"Copier", u"Copia", u"복사", u"複製", u"拷贝"}},
    {u"EDIT_PASTE", {u"Paste", u"Pegar", u"Einfügen", u"貼り付け", u"Coller", u"Incolla", u"붙여넣기", u"貼上", u"粘贴"}},
    {u"EDIT_DELETE", {u"Delete", u"Eliminar", u"Löschen", u"削除", u"Effacer", u"Elimina", u"삭제", u"刪除", u"删除"}},
    {u"STARTUP_ERROR", {
        u"The application encountered problems during startup and will now close.",
        u"La aplicación ha detectado un problema al iniciarse y se cerrará.",
        u"Es traten Probleme während des Startens auf. Die Anwendung wird jetzt geschlossen.",
        u"起動中にアプリケーションに問題が発生したため、終了します。",
        u"L'application a rencontré des problèmes lors du démarrage et va se fermer.",
        u"Si sono verificati errori durante l'avvio dell'applicazione e questa verrà chiusa.",
        u"어플리케이션 시작 도중에 오류가 발생하여 종료됩니다. ",
        u"應用程式在啟動時發生問題且現在將關閉。",
        u"该应用程序在启动中遇到问题，将会立即关闭。"}},
    {u"UNEXPECTED_ERROR", {
        u"The application encountered an unexpected problem and continues: %s. Save your work soon, then restart the application.",
        u"La aplicación ha detectado un problema inesperado y continúa: %s. Guarde pronto su trabajo y reinicie la aplicación.",
        u"In der Anwendung ist ein unerwartetes Problem aufgetreten; sie läuft weiter: %s. Speichern Sie bald Ihre Arbeit und starten Sie die Anwendung dann neu.",
        u"アプリケーションで予期しない問題が発生しましたが、実行を続けます: %s。早めに作業内容を保存し、アプリケーションを再起動してください。",
        u"L'application a rencontré un problème inattendu et continue : %s. Enregistrez bientôt votre travail, puis redémarrez l'application.",
        u"Si è verificato un problema imprevisto nell'applicazione, che continua: %s. Salvare presto il lavoro, quindi riavviare l'applicazione.",
        u"어플리케이션에 예기치 않은 문제가 발생했지만 계속 실행됩니다: %s. 곧 작업을 저장한 후 어플리케이션을 다시 시작하십시오.",
        u"應用程式發生未預期的問題，但會繼續執行：%s。請儘快儲存您的工作，然後重新啟動應用程式。",
        u"该应用程序遇到意外问题，但将继续运行：%s。请尽快保存您的工作，然后重新启动应用程序。"}},
    {u"STARTUP_ERROR_CAPTION", {u"Error", u"Error", u"Fehler", u"エラー", u"Erreur", u"Errore", u"오류", u"錯誤", u"错误"}},
    {u"ERRORPNG_OPEN", {
        u"[read_png_file] File %s could not be opened for reading",
        u"[read_png_file] No se pudo abrir el archivo %s para lectura",
        u"[read_png_file] Datei %s konnte nicht zum Lesen geöffnet werden",
        u"[read_png_file] ファイル %s を読み取り用に開けませんでした",
        u"[read_png_file] Impossible d'ouvrir le fichier %s en lecture",
        u"[read_png_file] Impossibile aprire il file %s in lettura",
        u"[read_png_file] 읽기용으로 파일 %s을(를) 열 수 없습니다",
        u"[read_png_file] 無法開啟檔案 %s 以供讀取",
        u"[read_png_file] 无法打开文件 %s 进行读取"}},
    {u"ERRORPNG_NOT_PNG", {
        u"[read_png_file] File %s is not recognized as a PNG file",
        u"[read_png_file] El archivo %s no se reconoce como archivo PNG",
        u"[read_png_file] Datei %s wird nicht als PNG-Datei erkannt",
        u"[read_png_file] ファイル %s は PNG ファイルとして認識されません",
        u"[read_png_file] Le fichier %s n'est pas reconnu comme fichier PNG",
        u"[read_png_file] Il file %s non è riconosciuto come file PNG",
        u"[read_png_file] 파일 %s은(는) PNG 파일로 인식되지 않습니다",
        u"[read_png_file] 無法將檔案 %s 識別為 PNG 檔案",
        u"[read_png_file] 无法将文件 %s 识别为 PNG 文件"}},
    {u"ERRORPNG_READ_STRUCT", {
        u"[read_png_file] png_create_read_struct failed",
        u"[read_png_file] Error de png_create_read_struct",
        u"[read_png_file] png_create_read_struct fehlgeschlagen",
        u"[read_png_file] png_create_read_struct が失敗しました",
        u"[read_png_file] Échec de png_create_read_struct",
        u"[read_png_file] png_create_read_struct non riuscito",
        u"[read_png_file] png_create_read_struct 실패",
        u"[read_png_file] png_create_read_struct 失敗",
        u"[read_png_file] png_create_read_struct 失败"}},
    {u"ERRORPNG_INFO_STRUCT_READ", {
        u"[read_png_file] png_create_info_struct failed",
        u"[read_png_file] Error de png_create_info_struct",
        u"[read_png_file] png_create_info_struct fehlgeschlagen",
        u"[read_png_file] png_create_info_struct が失敗しました",
        u"[read_png_file] Échec de png_create_info_struct",
        u"[read_png_file] png_create_info_struct non riuscito",
        u"[read_png_file] png_create_info_struct 실패",
        u"[read_png_file] png_create_info_struct 失敗",
        u"[read_png_file] png_create_info_struct 失败"}},
    {u"ERRORPNG_INIT_IO", {
        u"[read_png_file] Error during init_io",
        u"[read_png_file] Error durante init_io",
        u"[read_png_file] Fehler bei init_io",
        u"[read_png_file] init_io 中にエラーが発生しました",
        u"[read_png_file] Erreur pendant init_io",
        u"[read_png_file] Errore durante init_io",
        u"[read_png_file] init_io 중 오류 발생",
        u"[read_png_file] init_io 期間發生錯誤",
        u"[read_png_file] init_io 期间出错"}},
    {u"ERRORPNG_READ_IMAGE", {
        u"[read_png_file] Error during read_image",
        u"[read_png_file] Error durante read_image",
        u"[read_png_file] Fehler bei read_image",
        u"[read_png_file] read_image 中にエラーが発生しました",
        u"[read_png_file] Erreur pendant read_image",
        u"[read_png_file] Errore durante read_image",
        u"[read_png_file] read_image 중 오류 발생",
        u"[read_png_file] read_image 期間發生錯誤",
        u"[read_png_file] read_image 期间出错"}},
    {u"ERRORPNG_OPEN_FOR_WRITING", {
        u"[write_png_file] File %s could not be opened for writing",
        u"[write_png_file] No se pudo abrir el archivo %s para escritura",
        u"[write_png_file] Datei %s konnte nicht zum Schreiben geöffnet werden",
        u"[write_png_file] ファイル %s を書き込み用に開けませんでした",
        u"[write_png_file] Impossible d'ouvrir le fichier %s en écriture",
        u"[write_png_file] Impossibile aprire il file %s in scrittura",
        u"[write_png_file] 쓰기용으로 파일 %s을(를) 열 수 없습니다",
        u"[write_png_file] 無法開啟檔案 %s 以供寫入",
        u"[write_png_file] 无法打开文件 %s 进行写入"}},
    {u"ERRORPNG_WRITE_STRUCT", {
        u"[write_png_file] png_create_write_struct failed",
        u"[write_png_file] Error de png_create_write_struct",
        u"[write_png_file] png_create_write_struct fehlgeschlagen",
        u"[write_png_file] png_create_write_struct が失敗しました",
        u"[write_png_file] Échec de png_create_write_struct",
        u"[write_png_file] png_create_write_struct non riuscito",
        u"[write_png_file] png_create_write_struct 실패",
        u"[write_png_file] png_create_write_struct 失敗",
        u"[write_png_file] png_create_write_struct 失败"}},
    {u"ERRORPNG_INFO_STRUCT_WRITE", {
        u"[write_png_file] png_create_info_struct failed",
        u"[write_png_file] Error de png_create_info_struct",
        u"[write_png_file] png_create_info_struct fehlgeschlagen",
        u"[write_png_file] png_create_info_struct が失敗しました",
        u"[write_png_file] Échec de png_create_info_struct",
        u"[write_png_file] png_create_info_struct non riuscito",
        u"[write_png_file] png_create_info_struct 실패",
        u"[write_png_file] png_create_info_struct 失敗",
        u"[write_png_file] png_create_info_struct 失败"}},
    {u"ERRORPNG_WRITE_HEADER", {
        u"[write_png_file] Error during writing header",
        u"[write_png_file] Error al escribir el encabezado",
        u"[write_png_file] Fehler beim Schreiben des Headers",
        u"[write_png_file] ヘッダーの書き込み中にエラーが発生しました",
        u"[write_png_file] Erreur lors de l'écriture de l'en-tête",
        u"[write_png_file] Errore durante la scrittura dell'intestazione",
        u"[write_png_file] 헤더 쓰기 중 오류 발생",
        u"[write_png_file] 寫入標頭時發生錯誤",
        u"[write_png_file] 写入标头时出错"}},
    {u"ERRORPNG_WRITE_BYTES", {
        u"[write_png_file] Error during writing bytes",
        u"[write_png_file] Error al escribir los bytes",
        u"[write_png_file] Fehler beim Schreiben der Bytes",
        u"[write_png_file] バイトの書き込み中にエラーが発生しました",
        u"[write_png_file] Erreur lors de l'écriture des octets",
        u"[write_png_file] Errore durante la scrittura dei byte",
        u"[write_png_file] 바이트 쓰기 중 오류 발생",
        u"[write_png_file] 寫入位元組時發生錯誤",
        u"[write_png_file] 写入字节时出错"}},
    {u"ERRORPNG_END_OF_WRITE", {
        u"[write_png_file] Error during end of write",
        u"[write_png_file] Error al finalizar la escritura",
        u"[write_png_file] Fehler beim Abschließen des Schreibvorgangs",
        u"[write_png_file] 書き込みの終了中にエラーが発生しました",
        u"[write_png_file] Erreur lors de la fin de l'écriture",
        u"[write_png_file] Errore durante la fine della scrittura",
        u"[write_png_file] 쓰기 종료 중 오류 발생",
        u"[write_png_file] 結束寫入時發生錯誤",
        u"[write_png_file] 结束写入时出错"}},
    {u"GL_ERROR_CAPTION", {u"OpenGL Error", u"Error OpenGL", u"OpenGL-Fehler", u"OpenGLエラー", u"Erreur OpenGL", u"Errore OpenGL", u"OpenGL 오류", u"OpenGL 錯誤", u"OpenGL 错误"}},
    {u"GL_ERROR_MESSAGE_GET_PROC_ADDRESS", {
        u"OpenGL is not available: %s failed (%s).",
        u"OpenGL no está disponible: %s falló (%s).",
        u"OpenGL ist nicht verfügbar: %s ist fehlgeschlagen (%s).",
        u"OpenGL を使用できません: %s が失敗しました (%s)。",
        u"OpenGL n'est pas disponible : échec de %s (%s).",
        u"OpenGL non è disponibile: %s non riuscito (%s).",
        u"OpenGL을 사용할 수 없습니다: %s 실패 (%s).",
        u"無法使用 OpenGL：%s 失敗 (%s)。",
        u"无法使用 OpenGL：%s 失败 (%s)。"}},
    {u"GL_ERROR_MESSAGE_MAKE_CONTEXT_CURRENT", {
        u"The OpenGL context could not be made current: %s failed (%s).",
        u"No se pudo activar el contexto de OpenGL: %s falló (%s).",
        u"Der OpenGL-Kontext konnte nicht aktiviert werden: %s ist fehlgeschlagen (%s).",
        u"OpenGL コンテキストを有効にできませんでした: %s が失敗しました (%s)。",
        u"Le contexte OpenGL n'a pas pu être activé : échec de %s (%s).",
        u"Impossibile attivare il contesto OpenGL: %s non riuscito (%s).",
        u"OpenGL 컨텍스트를 활성화할 수 없습니다: %s 실패 (%s).",
        u"無法啟用 OpenGL 內容：%s 失敗 (%s)。",
        u"无法激活 OpenGL 上下文：%s 失败 (%s)。"}},
    {u"GL_ERROR_MESSAGE_SET_PIXEL_FORMAT", {
        u"The pixel format could not be set: %s failed (%s).",
        u"No se pudo establecer el formato de píxel: %s falló (%s).",
        u"Das Pixelformat konnte nicht festgelegt werden: %s ist fehlgeschlagen (%s).",
        u"ピクセル形式を設定できませんでした: %s が失敗しました (%s)。",
        u"Le format de pixel n'a pas pu être défini : échec de %s (%s).",
        u"Impossibile impostare il formato pixel: %s non riuscito (%s).",
        u"픽셀 형식을 설정할 수 없습니다: %s 실패 (%s).",
        u"無法設定像素格式：%s 失敗 (%s)。",
        u"无法设置像素格式：%s 失败 (%s)。"}},
    {u"GL_ERROR_MESSAGE_CREATE_CONTEXT", {
        u"No OpenGL context could be created: %s failed (%s).",
        u"No se pudo crear un contexto de OpenGL: %s falló (%s).",
        u"Es konnte kein OpenGL-Kontext erstellt werden: %s ist fehlgeschlagen (%s).",
        u"OpenGL コンテキストを作成できませんでした: %s が失敗しました (%s)。",
        u"Aucun contexte OpenGL n'a pu être créé : échec de %s (%s).",
        u"Impossibile creare un contesto OpenGL: %s non riuscito (%s).",
        u"OpenGL 컨텍스트를 만들 수 없습니다: %s 실패 (%s).",
        u"無法建立 OpenGL 內容：%s 失敗 (%s)。",
        u"无法创建 OpenGL 上下文：%s 失败 (%s)。"}},
    {u"GL_ERROR_MESSAGE_CHOOSE_PIXEL_FORMAT", {
        u"No suitable pixel format was found: %s failed (%s).",
        u"No se encontró un formato de píxel adecuado: %s falló (%s).",
        u"Es wurde kein geeignetes Pixelformat gefunden: %s ist fehlgeschlagen (%s).",
        u"適切なピクセル形式が見つかりませんでした: %s が失敗しました (%s)。",
        u"Aucun format de pixel approprié n'a été trouvé : échec de %s (%s).",
        u"Nessun formato pixel adatto trovato: %s non riuscito (%s).",
        u"적합한 픽셀 형식을 찾을 수 없습니다: %s 실패 (%s).",
        u"找不到適當的像素格式：%s 失敗 (%s)。",
        u"找不到合适的像素格式：%s 失败 (%s)。"}},
    {u"GL_ERROR_UPDATE_DRIVER", {
        u"Updating your video card driver, with the latest driver from the manufacturer of your video card, may solve this issue.",
        u"Actualizar el controlador de la tarjeta de vídeo con el controlador más reciente del fabricante de la tarjeta puede solucionar este problema.",
        u"Eine Aktualisierung des Grafikkartentreibers mit dem neuesten Treiber des Grafikkartenherstellers kann dieses Problem beheben.",
        u"ビデオカードの製造元から最新のドライバーを入手してビデオカード ドライバーを更新すると、この問題が解決する場合があります。",
        u"La mise à jour du pilote de votre carte graphique avec le dernier pilote du fabricant de votre carte graphique peut résoudre ce problème.",
        u"L'aggiornamento del driver della scheda video con il driver più recente del produttore della scheda video può risolvere questo problema.",
        u"비디오 카드 제조업체의 최신 드라이버로 비디오 카드 드라이버를 업데이트하면 이 문제가 해결될 수 있습니다.",
        u"從顯示卡製造商取得最新的驅動程式來更新顯示卡驅動程式，或許可以解決此問題。",
        u"使用显卡制造商提供的最新驱动程序更新显卡驱动程序，可能会解决此问题。"}},
    {u"HOURS_SINGULAR", {u"Hour", u"hora", u"Stunde", u"時間", u"heure", u"Ora", u"시간", u"小時", u"小时"}},
    {u"HOURS_PLURAL", {u"Hours", u"horas", u"Stunden", u"時間", u"heures", u"Ore", u"시간", u"小時", u"小时"}},
    {u"MINUTES_SINGULAR", {u"Minute", u"minuto", u"Minute", u"分", u"minute", u"Minuto", u"분", u"分鐘", u"分钟"}},
    {u"MINUTES_PLURAL", {u"Minutes", u"minutos", u"Minuten", u"分", u"minutes", u"Minuti", u"분", u"分鐘", u"分钟"}},
    {u"SECONDS_SINGULAR", {u"Second", u"segundo", u"Sekunde", u"秒", u"seconde", u"Secondo", u"초", u"秒", u"秒钟"}},
    {u"SECONDS_PLURAL", {u"Seconds", u"segundos", u"Sekunden", u"秒", u"secondes", u"Secondi", u"초", u"秒", u"秒"}},
    {u"REMAINING", {u"Remaining", u"restantes", u"verbleibend", u"残り", u"restantes", u"Rimanenti", u"남은 시간", u"剩餘", u"剩余"}},
    {u"FILE_DIALOG_CAPTION", {u"File Dialog", u"Cuadro de diálogo de archivos", u"Dateidialog", u"ファイル ダイアログ", u"Boîte de dialogue de fichier", u"Finestra di dialogo file", u"파일 대화 상자", u"檔案對話方塊", u"文件对话框"}},
    {u"FILE_DIALOG_CANNOT_OPEN", {
        u"The file dialog could not be opened: %s.",
        u"No se pudo abrir el cuadro de diálogo de archivos: %s.",
        u"Der Dateidialog konnte nicht geöffnet werden: %s.",
        u"ファイル ダイアログを開けませんでした: %s。",
        u"Impossible d'ouvrir la boîte de dialogue de fichier : %s.",
        u"Impossibile aprire la finestra di dialogo file: %s.",
        u"파일 대화 상자를 열 수 없습니다: %s.",
        u"無法開啟檔案對話方塊：%s。",
        u"无法打开文件对话框：%s。"}},
    {u"FILE_DIALOG_PROGRAM_MISSING", {
        u"no file dialog program is installed (\"%s\" was not found)",
        u"no hay ningún programa de diálogo de archivos instalado (no se encontró \"%s\")",
        u"es ist kein Programm für Dateidialoge installiert (\"%s\" wurde nicht gefunden)",
        u"ファイル ダイアログのプログラムがインストールされていません (\"%s\" が見つかりません)",
        u"aucun programme de boîte de dialogue de fichier n'est installé (\"%s\" introuvable)",
        u"nessun programma per le finestre di dialogo file è installato (\"%s\" non trovato)",
        u"파일 대화 상자 프로그램이 설치되어 있지 않습니다(\"%s\"을(를) 찾을 수 없음)",
        u"未安裝檔案對話方塊程式 (找不到 \"%s\")",
        u"未安装文件对话框程序（找不到 \"%s\"）"}},
    {u"FILE_DIALOG_EXIT_STATUS", {
        u"%s ended with exit status %d",
        u"%s terminó con el código de salida %d",
        u"%s wurde mit dem Exit-Status %d beendet",
        u"%s が終了ステータス %d で終了しました",
        u"%s s'est terminé avec le code de sortie %d",
        u"%s è terminato con lo stato di uscita %d",
        u"%s이(가) 종료 상태 %d(으)로 종료되었습니다",
        u"%s 已結束，結束狀態為 %d",
        u"%s 已退出，退出状态为 %d"}},
    {u"FILE_DIALOG_ENDED_ABNORMALLY", {
        u"%s ended abnormally",
        u"%s terminó de forma anómala",
        u"%s wurde unerwartet beendet",
        u"%s が異常終了しました",
        u"%s s'est terminé anormalement",
        u"%s è terminato in modo anomalo",
        u"%s이(가) 비정상적으로 종료되었습니다",
        u"%s 異常結束",
        u"%s 异常退出"}},
    {u"FILE_DIALOG_PATH_NOT_UTF8", {
        u"The file \"%s\" cannot be used: its path is not UTF-8 text (the bytes shown as \\xHH). Rename it and choose it again.",
        u"No se puede usar el archivo \"%s\": su ruta no es texto UTF-8 (los bytes se muestran como \\xHH). Cámbiale el nombre y vuelve a elegirlo.",
        u"Die Datei \"%s\" kann nicht verwendet werden: Ihr Pfad ist kein UTF-8-Text (die Bytes als \\xHH dargestellt). Benennen Sie sie um und wählen Sie sie erneut.",
        u"ファイル \"%s\" は使用できません: パスが UTF-8 テキストではありません (バイトは \\xHH と表示)。名前を変更してから、もう一度選択してください。",
        u"Le fichier \"%s\" ne peut pas être utilisé : son chemin n'est pas du texte UTF-8 (octets affichés sous la forme \\xHH). Renommez-le et choisissez-le à nouveau.",
        u"Impossibile usare il file \"%s\": il suo percorso non è testo UTF-8 (byte mostrati come \\xHH). Rinominarlo e sceglierlo di nuovo.",
        u"파일 \"%s\"을(를) 사용할 수 없습니다. 경로가 UTF-8 텍스트가 아닙니다(바이트는 \\xHH로 표시). 이름을 바꾼 후 다시 선택하십시오.",
        u"無法使用檔案 \"%s\"：其路徑不是 UTF-8 文字 (位元組顯示為 \\xHH)。請重新命名後再選取一次。",
        u"无法使用文件 \"%s\"：其路径不是 UTF-8 文本（字节显示为 \\xHH）。请重命名后再次选择。"}},
    {u"FILE_DIALOG_REPLACE", {
        u"The file \"%s\" already exists. Replace it?",
        u"El archivo \"%s\" ya existe. ¿Desea reemplazarlo?",
        u"Die Datei \"%s\" ist bereits vorhanden. Soll sie ersetzt werden?",
        u"ファイル \"%s\" は既に存在します。置き換えますか?",
        u"Le fichier \"%s\" existe déjà. Voulez-vous le remplacer ?",
        u"Il file \"%s\" esiste già. Sostituirlo?",
        u"파일 \"%s\"이(가) 이미 있습니다. 바꾸시겠습니까?",
        u"檔案 \"%s\" 已存在。要取代它嗎？",
        u"文件 \"%s\" 已存在。要替换它吗？"}},
};
// clang-format on

LStringTable::EntryMap BuildEntries()
{
    // Reads nothing but kRows and kLocales, which are constants made of literals and numbers. They
    // need no code to run before they are valid, so the map can be built even while other global
    // objects are still being initialised.
    LStringTable::EntryMap entries;
    for (const Row& row : kRows) {
        // A fresh entry for each row keeps texts of the previous row from leaking into this one.
        // Only its texts are filled; the other members keep what the default construction gives
        // them, which is how the help texts stay empty.
        LStringTable::StringEntry entry;
        // The same index reads both arrays, and this is where a text gets its language. For
        // UNDO_IN_PROGRESS, index 0 stores "Undo in progress..." under 9, index 7 stores the
        // traditional Chinese text under 0x7C04 and index 8 the simplified one under 4. Reordering
        // kLocales without reordering every row would still compile, but would file the texts
        // under the wrong languages.
        for (std::size_t i = 0; i < kLocales.size(); ++i) {
            entry.texts[kLocales[i]] = WString(row.texts[i]);
        }
        // Stored only after the inner loop has run, so an entry enters the map with its texts for
        // all locales. The id is converted to a WString because the map is looked up by string
        // content; the address of the literal plays no part.
        entries[WString(row.id)] = entry;
    }
    return entries;
}

} // namespace

// The reference stays valid until the statics are destroyed at program exit, so callers may keep
// it but cannot change the map through it. Later calls return the same map without building
// anything.
const LStringTable::EntryMap& GetEntries()
{
    // The language guarantees that one thread runs this initialiser while others arriving at the
    // same time wait for it. If BuildEntries throws, for example for lack of memory, the static
    // counts as not initialised and the next call tries again from the start. Moving the map to
    // namespace scope would lose both the build on demand and the independence from the
    // initialisation order of other source files.
    static const LStringTable::EntryMap entries = BuildEntries();
    return entries;
}

// All callers share one table object, so a locale set through one pointer changes the answers that
// every other holder gets. Code that needs a different language at the same time cannot get it by
// calling this again. The static keeps a reference of its own, so the table survives when the last
// outside holder lets go.
ConstRCPtr<LStringTable> GetTable()
{
    // GetEntries runs inside this initialiser, so its map is complete before the table pointer is.
    // Statics are destroyed in reverse order of completion, which means that this reference is
    // released first and the map is still there at that moment.
    static const ConstRCPtr<LStringTable> table = LStringTable::Create(GetEntries());
    return table;
}

// Tries the exact id first, then the script for Chinese, then the bare language, and falls back to
// English, so any number gives a usable answer and there is no failure result. Traced examples:
// 0x0407 is not listed, its low ten bits give 7, and 7 is listed, so German is returned. 0x0C0A
// gives 10, Spanish. 0x0413 gives 0x13, which is not listed, so the result is English. Zero takes
// the same way to English.
std::uint32_t LocaleFor(std::uint32_t locale)
{
    // These two values must both stay in kLocales, because the Chinese branch returns them without
    // looking them up. A value missing there would select a locale for which no row has a text.
    constexpr std::uint32_t kChinese = 0x04;
    constexpr std::uint32_t kChineseTraditional = 0x7C04;
    // A linear search is enough for nine numbers, and it does not depend on their order, which is
    // that of the texts and not ascending. A binary search would give wrong answers here.
    const auto listed = [](std::uint32_t id) {
        return std::find(kLocales.begin(), kLocales.end(), id) != kLocales.end();
    };
    // Has to come before the language is split off. 0x7C04 is itself a listed id, but its low ten
    // bits are 4 and its upper bits are 31, which is none of the three countries tested below.
    // Without this early return, a request for traditional Chinese would end up as simplified.
    if (listed(locale)) {
        return locale;
    }
    // The low ten bits are the primary language, the bits above its country.
    const std::uint32_t primary = locale & 0x3FF;
    // Chinese is the one language with two sets of texts, so its primary language alone cannot
    // decide. Leaving it to the general lookup at the end would find 4 in the list and give
    // simplified script to everybody.
    if (primary == kChinese) {
        // The shift leaves the country number: 0x0404 gives 1, 0x0C04 gives 3 and 0x1404 gives 5,
        // all answered with 0x7C04. 0x0804 gives 2 and 0x1004 gives 4, and both are answered with
        // 4, the simplified texts.
        const std::uint32_t country = locale >> 10;
        // 1 Taiwan, 3 Hong Kong, 5 Macao write the traditional script.
        return country == 1 || country == 3 || country == 5 ? kChineseTraditional : kChinese;
    }
    // Chinese has already returned, so this serves the other languages, whose listed ids are all
    // bare primary languages below 0x400. That is why comparing the low ten bits is enough: 0x080C
    // and 0x040C both become 12 and share the French texts. A further language added to kLocales
    // by its primary id is found here without a change to this function.
    return listed(primary) ? primary : LStringTable::kEnglish;
}

// Can be called again at any time to switch language; both locales are set anew on each call and
// the last call wins. There is no lock around the two settings, so the calls have to stay on the
// one thread that the header names.
void SelectLocale(std::uint32_t locale)
{
    // GetTable hands out a pointer to const, since most holders should only read. The cast gives
    // write access to that same shared object and makes no copy, which is what lets the change
    // reach tables already handed out. The local pointer holds a reference for the length of the
    // function.
    RCPtr<LStringTable> table(ConstCastRCPtr(GetTable()));
    // The raw id must not be passed on: the entries are keyed by the values of kLocales, so a
    // window locale such as 0x0407 would match no text, while its mapped value 7 does.
    table->SetCurrentLocale(LocaleFor(locale));
    // Set on every call, because the starting locales are those of any new table and another
    // holder may have changed them since.
    table->SetSecondaryLocale(LStringTable::kEnglish);
}

} // namespace ZEK::FrameworkStrings
