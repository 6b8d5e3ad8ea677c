/*
 * Reads the base folders from environment variables at each call, nothing being cached, and falls
 * back to a folder below HOME.
 */
#include "Platform/Folders.h"

#include <cstdlib>

namespace ZEK::Platform {

namespace {

// The variable's value when it is an absolute path, without trailing "/".
std::string GetAbsolute(const char* variable)
{
    const char* value = std::getenv(variable);
    // An empty value fails here too: its first character is the terminating zero.
    if (!value || value[0] != '/') {
        return {};
    }
    std::string path(value);
    // "/home/u//" becomes "/home/u", while "///" stops at "/".
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::string BelowHome(const char* name)
{
    const std::string home = GetAbsolute("HOME");
    if (home.empty()) {
        return {};
    }
    // A home of "/" gets no second slash: "/.config", not "//.config".
    return home == "/" ? "/" + std::string(name) : home + "/" + name;
}

} // namespace

std::string GetConfigHome()
{
    const std::string config = GetAbsolute("XDG_CONFIG_HOME");
    return config.empty() ? BelowHome(".config") : config;
}

std::string GetDocumentsFolder()
{
    const std::string documents = GetAbsolute("XDG_DOCUMENTS_DIR");
    return documents.empty() ? BelowHome("Documents") : documents;
}

std::string GetSkinSourceFolderSetting()
{
    const char* value = std::getenv("ZEK_SKIN_SOURCE_FOLDER");
    return value ? std::string(value) : std::string();
}

} // namespace ZEK::Platform
