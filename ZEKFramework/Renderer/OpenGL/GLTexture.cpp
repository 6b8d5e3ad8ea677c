/*
 * Turns pixel buffers into OpenGL textures and draws rectangles of them as textured quads. A
 * TextureImage describes pixels that it borrows or owns, and converts them into owned buffers when
 * they must be rescaled or reduced to alpha. Loading goes in a fixed order: bind a name, set the
 * filters, find a size GL accepts, allocate storage, adapt the image, then upload it. Drawing
 * divides pixel coordinates by the texture size found then, so a texture must be loaded before it
 * draws. Loading and drawing work on the current GL context, and a texture name counts only in the
 * context it was made in.
 */
#include "ZEKFramework/Renderer/OpenGL/GLTexture.h"

#include "Platform/Graphics/GdiImage.h"
#include "Platform/OpenGL/Context.h"
#include "ZEKFramework/Utilities/Graphics/Bitmap.h"

#include <cstdlib>
#include <cstring>

namespace ZEK {

namespace GL = Platform::GL;

namespace {

// Unpack row length and alignment for rows stride bytes apart.
void SetUnpackRows(std::int32_t stride, std::int32_t bytesPerPixel)
{
    // GL takes the row length in whole pixels, so bytes left over must come from the alignment,
    // the smallest power of two above the remainder. A stride of 8 with 3-byte pixels gives 2
    // pixels, rest 2 and alignment 4: GL rounds 6 bytes up to 8. A stride of 12 with 4-byte pixels
    // leaves no rest and takes alignment 1.
    const std::int32_t pixels = bytesPerPixel > 0 ? stride / bytesPerPixel : 0;
    const std::int32_t rest = bytesPerPixel > 0 ? stride % bytesPerPixel : 0;
    std::int32_t alignment = 1;
    while (alignment <= rest) {
        alignment *= 2;
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

// Next multiple of 4, so 5 gives 8 and 8 stays 8. The sum is made in 64 bits so that adding 3
// cannot overflow, but the result must fit 32 bits.
std::int32_t RoundUp4(std::int64_t n)
{
    return static_cast<std::int32_t>((n + 3) & ~static_cast<std::int64_t>(3));
}

} // namespace

// Forgets the pixels without freeing them; Release is the one that frees. TakeFrom relies on this
// to leave a single owner.
void TextureImage::Clear()
{
    format = 0;
    type = 0;
    ownsData = false;
    data = nullptr;
    width = 0;
    height = 0;
    stride = 0;
    bytesPerPixel = 0;
}

void TextureImage::Release()
{
    if (ownsData) {
        std::free(data);
    }
    Clear();
}

// Moves the description and the ownership over, leaving other empty. This image's own pixels are
// released first, so other must be a different image.
void TextureImage::TakeFrom(TextureImage& other)
{
    Release();
    format = other.format;
    type = other.type;
    ownsData = other.ownsData;
    data = other.data;
    width = other.width;
    height = other.height;
    stride = other.stride;
    bytesPerPixel = other.bytesPerPixel;
    other.Clear();
}

// Borrows the pixels: ownsData stays false after Release, so the caller must keep them alive while
// this image refers to them.
void TextureImage::Set(std::uint8_t* pixels, std::int32_t rowStride, std::int32_t pixelBytes, std::int32_t w,
                       std::int32_t h, GLenum pixelFormat, GLenum pixelType)
{
    Release();
    data = pixels;
    stride = rowStride;
    bytesPerPixel = pixelBytes;
    width = w;
    height = h;
    format = pixelFormat;
    type = pixelType;
}

// Replaces the pixels with an owned, resampled copy in the same format. When memory runs out the
// image ends up empty, which Load sees as null data and uploads nothing.
void TextureImage::Scale(std::int32_t newWidth, std::int32_t newHeight)
{
    TextureImage old;
    old.TakeFrom(*this);
    format = old.format;
    type = old.type;
    bytesPerPixel = old.bytesPerPixel;
    width = newWidth;
    height = newHeight;
    stride = RoundUp4(static_cast<std::int64_t>(newWidth) * bytesPerPixel);
    data = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(stride) * newHeight, 1));
    ownsData = true;
    if (!data) {
        Clear();
        return;
    }
    SetUnpackRows(old.stride, old.bytesPerPixel);
    // Must agree with the stride rounded up to 4 above, or GLU would write the rows at other
    // offsets than the later upload reads.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gluScaleImage(format, old.width, old.height, old.type, old.data, newWidth, newHeight, type, data);
    GL::DiscardErrors();
}

// Makes coverage out of darkness: the darker a pixel, the more opaque. Reads 4 bytes per pixel
// with blue in the lowest byte, so it must run while the image still has that layout.
void TextureImage::ConvertToAlpha()
{
    TextureImage old;
    old.TakeFrom(*this);
    format = GL_ALPHA;
    type = GL_UNSIGNED_BYTE;
    bytesPerPixel = 1;
    width = old.width;
    height = old.height;
    stride = RoundUp4(width);
    data = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(stride) * height, 1));
    ownsData = true;
    if (!data) {
        Clear();
        return;
    }
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* from = old.data + static_cast<std::ptrdiff_t>(y) * old.stride;
        std::uint8_t* to = data + static_cast<std::ptrdiff_t>(y) * stride;
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint32_t p = 0;
            std::memcpy(&p, from + static_cast<std::ptrdiff_t>(x) * 4, 4);
            // An all-zero pixel has to be caught here, since its brightness of 0 would otherwise
            // turn into full opacity.
            if (p == 0) {
                to[x] = 0;
                continue;
            }
            // Weighted brightness, cut to a whole number and inverted. Opaque black gives 0 and
            // alpha 255; pure green gives 150.45, cut to 150, and alpha 105. The pixel's own alpha
            // plays no part.
            const auto v =
                static_cast<std::int32_t>(((p >> 8) & 0xFF) * 0.59 + ((p >> 16) & 0xFF) * 0.3 + (p & 0xFF) * 0.11);
            to[x] = static_cast<std::uint8_t>(255 - v);
        }
    }
}

void TextureImage::Upload(GLenum target, GLint internalFormat, bool mipmaps) const
{
    SetUnpackRows(stride, bytesPerPixel);
    // GLU defines level 0 along with the smaller levels, replacing the storage Load allocated. The
    // plain path only fills the top left part of that storage, so the image must fit within it.
    if (mipmaps) {
        gluBuild2DMipmaps(target, internalFormat, width, height, format, type, data);
    } else {
        glTexSubImage2D(target, 0, 0, 0, width, height, format, type, data);
    }
    GL::DiscardErrors();
}

// Repeats the last column, row and corner pixel one texel beyond the image, where linear filtering
// at its edge would otherwise blend in texels that were never written. A 5 x 3 image in an 8 x 4
// texture fills column 5 from column 4, row 3 from row 2, and texel (5, 3) from pixel (4, 2).
void TextureImage::UploadEdges(GLenum target, std::int32_t textureWidth, std::int32_t textureHeight) const
{
    if (!data || width < 1 || height < 1) {
        return;
    }
    const bool right = width < textureWidth;
    const bool below = height < textureHeight;
    if (!right && !below) {
        return;
    }
    SetUnpackRows(stride, bytesPerPixel);
    const std::uint8_t* lastColumn = data + static_cast<std::ptrdiff_t>(width - 1) * bytesPerPixel;
    const std::uint8_t* lastRow = data + static_cast<std::ptrdiff_t>(height - 1) * stride;
    if (right) {
        // One pixel wide, yet each step down must skip a full source row, which the row length set
        // above provides.
        glTexSubImage2D(target, 0, width, 0, 1, height, format, type, lastColumn);
    }
    if (below) {
        glTexSubImage2D(target, 0, 0, height, width, 1, format, type, lastRow);
    }
    if (right && below) {
        glTexSubImage2D(target, 0, width, height, 1, 1, format, type, lastRow + (lastColumn - data));
    }
    GL::DiscardErrors();
}

LGLTexture::~LGLTexture()
{
    if (mName != kNoName && mContext) {
        // Names can be deleted only in their own context, so it is made current for this block; if
        // that fails, the name is merely dropped.
        const GL::CurrentScope scope(mContext);
        if (scope.IsCurrent() && glIsTexture(mName)) {
            glDeleteTextures(1, &mName);
            GL::DiscardErrors();
        }
    }
    mName = kNoName;
}

// Smallest power of two that holds n, capped by kMaxSide: 5 gives 8 and 1 gives 1. The halved
// result is reached only for n below 1, where d is 1 and the side becomes 0.
std::int32_t LGLTexture::NextTextureSide(std::int32_t n)
{
    std::int32_t d = 1;
    while (n > d && d < kMaxSide) {
        d *= 2;
    }
    return n >= d - d / 2 ? d : d / 2;
}

bool LGLTexture::IsLoaded() const
{
    // The context is compared first because glIsTexture asks the current one, where the same
    // number may name another texture. Bind alone makes this true, before any pixels are uploaded.
    return mName != kNoName && mContext == GL::Context::GetCurrent() && glIsTexture(mName);
}

void LGLTexture::Bind()
{
    const std::shared_ptr<GL::Context> current = GL::Context::GetCurrent();
    if (mContext != current) {
        // A name of another context means nothing here.
        mName = kNoName;
        mContext = current;
    }
    if (mName == kNoName || !glIsTexture(mName)) {
        glGenTextures(1, &mName);
    }
    glBindTexture(mTarget, mName);
}

// May replace the image's buffer by a scaled or alpha version, so the caller must release the
// image afterwards but still owns any pixels it lent.
void LGLTexture::Load(TextureImage& image, GLint internalFormat, std::uint32_t flags)
{
    Bind();
    const bool toAlpha = internalFormat == GL_ALPHA8 || internalFormat == GL_ALPHA4;
    GLenum uploadFormat = toAlpha ? GL_ALPHA : image.format;
    GLenum uploadType = toAlpha ? GL_UNSIGNED_BYTE : image.type;
    mImageWidth = static_cast<float>(image.width);
    mImageHeight = static_cast<float>(image.height);
    std::int32_t textureWidth = NextTextureSide(image.width);
    std::int32_t textureHeight = NextTextureSide(image.height);

    const bool nearest = flags & kNearest;
    const bool mipmaps = flags & kMipmaps;
    // Set even without flags: GL's default minifying filter expects mipmaps, and a texture lacking
    // them would count as incomplete and draw untextured.
    GLint minFilter = GL_LINEAR;
    if (nearest) {
        minFilter = mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
    } else if (mipmaps) {
        minFilter = GL_LINEAR_MIPMAP_LINEAR;
    }
    glTexParameteri(mTarget, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(mTarget, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    // Clamped to the edge texels: GL_CLAMP would blend a linearly filtered
    // edge with the (transparent) border colour, a dark seam along every
    // side of a stretched bitmap.
    const GLint wrap = (flags & kRepeat) ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(mTarget, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(mTarget, GL_TEXTURE_WRAP_T, wrap);
    GL::DiscardErrors();
    Bind();
    GL::DiscardErrors();

    // Halves the size while the platform refuses it (proxy check).
    std::int32_t halving = 1;
    if (textureWidth > 1 && textureHeight > 1) {
        GLint proxyFormat = internalFormat;
        while (textureWidth > 1 && textureHeight > 1) {
            // A proxy allocates nothing and reports size 0 when the request is refused. If 4096 x
            // 1024 is refused, 2048 x 512 is tried next with halving at 2. The search ends once a
            // side reaches 1.
            glTexImage2D(GL_PROXY_TEXTURE_2D, 0, proxyFormat, textureWidth, textureHeight, 0, uploadFormat, uploadType,
                         nullptr);
            GLint w = 0;
            GLint h = 0;
            glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
            glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
            GL::DiscardErrors();
            if (w == textureWidth && h == textureHeight) {
                break;
            }
            textureWidth /= 2;
            textureHeight /= 2;
            halving *= 2;
        }
    }
    mTextureWidth = static_cast<float>(textureWidth);
    mTextureHeight = static_cast<float>(textureHeight);
    GL::DiscardErrors();
    glTexImage2D(mTarget, 0, internalFormat, textureWidth, textureHeight, 0, uploadFormat, uploadType, nullptr);
    GL::DiscardErrors();

    // A halved texture no longer holds the image at full size, and repeating wraps at the
    // texture's edge rather than the image's, so both need the image to fill it. A repeated 100 x
    // 60 image is stretched to 128 x 64.
    if ((halving > 1 || (flags & kRepeat)) && (image.width != textureWidth || image.height != textureHeight)) {
        image.Scale(textureWidth, textureHeight);
        mImageWidth = mTextureWidth;
        mImageHeight = mTextureHeight;
    }
    if (toAlpha) {
        image.ConvertToAlpha();
    }
    if (image.data) {
        image.Upload(mTarget, internalFormat, mipmaps);
        if (!mipmaps) {
            image.UploadEdges(mTarget, textureWidth, textureHeight);
        }
    }
}

// A null bitmap or a failed lock returns early, leaving the texture as it was although mBitmap has
// already changed.
void LGLTexture::LoadFromBitmap(const ConstRCPtr<LBitmap>& bitmap)
{
    mBitmap = bitmap;
    Platform::Gdi::Bitmap* root = bitmap ? bitmap->GetGdiplusBitmap() : nullptr;
    if (!root) {
        return;
    }
    Platform::Gdi::BitmapData lock;
    const Platform::Gdi::Rect whole{0, 0, static_cast<std::int32_t>(root->GetWidth()),
                                    static_cast<std::int32_t>(root->GetHeight())};
    if (root->LockBits(whole, Platform::Gdi::ImageLockModeRead, Platform::Gdi::PixelFormat32bppARGB, lock) !=
        Platform::Gdi::Status::Ok) {
        return;
    }
    TextureImage image;
    image.Set(static_cast<std::uint8_t*>(lock.Scan0), lock.Stride, 4, whole.Width, whole.Height, GL_BGRA,
              GL_UNSIGNED_BYTE);
    // Linear filtering, clamped, no mipmaps: a stretched bitmap blends its
    // pixels as the Cairo renderer's does.
    Load(image, GL_RGBA8, 0);
    // Drops the pointer into the locked pixels before they are unlocked, and frees the buffer if
    // Load put an owned one in its place.
    image.Release();
    root->UnlockBits(lock);
}

void LGLTexture::DrawQuad(float sl, float st, float sr, float sb, float tl, float tt, float tr, float tb) const
{
    std::vector<float> quad;
    AppendQuad(quad, sl, st, sr, sb, tl, tt, tr, tb);
    if (quad.empty()) {
        return;
    }
    glEnable(mTarget);
    glBindTexture(mTarget, mName);
    glBegin(GL_QUADS);
    for (std::size_t i = 0; i < quad.size(); i += 4) {
        glTexCoord2f(quad[i], quad[i + 1]);
        glVertex2f(quad[i + 2], quad[i + 3]);
    }
    glEnd();
    glDisable(mTarget);
}

// Adds four vertices of s, t, x, y in order around the rectangle, as GL_QUADS needs. Source edges
// are in texels and become fractions of the texture: 0 to 5 in a width of 8 gives 0 to 0.625. Adds
// nothing before a size is known.
void LGLTexture::AppendQuad(std::vector<float>& batch, float sl, float st, float sr, float sb, float tl, float tt,
                            float tr, float tb) const
{
    if (mTextureWidth <= 0 || mTextureHeight <= 0) {
        return;
    }
    const float sx = 1.0f / mTextureWidth;
    const float sy = 1.0f / mTextureHeight;
    const float corners[kQuadFloats] = {
        sl * sx, st * sy, tl, tt, // top left
        sl * sx, sb * sy, tl, tb, // bottom left
        sr * sx, sb * sy, tr, tb, // bottom right
        sr * sx, st * sy, tr, tt, // top right
    };
    batch.insert(batch.end(), corners, corners + kQuadFloats);
}

// Draws many quads in one call. The batch must come from AppendQuad on this same texture, since
// its coordinates are already divided by this texture's size.
void LGLTexture::DrawQuads(const std::vector<float>& batch) const
{
    if (batch.empty()) {
        return;
    }
    constexpr GLsizei kStride = 4 * sizeof(float);
    glEnable(mTarget);
    glBindTexture(mTarget, mName);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, kStride, batch.data());
    // Positions start two floats into each vertex, after the texture coordinates, with the same
    // stride.
    glVertexPointer(2, GL_FLOAT, kStride, batch.data() + 2);
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(batch.size() / 4));
    // Switched off again so that later array drawing does not read through pointers into a batch
    // that may be gone.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

} // namespace ZEK
