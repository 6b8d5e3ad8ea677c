// One OpenGL 2D texture holding an image in the top-left corner of a
// power-of-two texture, and the pixel block handed to an upload
// (TextureImage: caller-owned pixels, or an owned converted or resampled
// copy). Bitmap textures and the glyph atlas build on it. A texture remembers
// the GL context it was made in and is deleted there.
#pragma once

#include "Platform/OpenGL/GL.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/Utilities/Graphics/Bitmap.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ZEK {

namespace Platform::GL {
class Context;
}

struct TextureImage {
    GLenum format = 0;
    GLenum type = 0;
    bool ownsData = false;
    std::uint8_t* data = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t stride = 0;
    std::int32_t bytesPerPixel = 0;

    TextureImage() = default;
    TextureImage(const TextureImage&) = delete;
    TextureImage& operator=(const TextureImage&) = delete;
    ~TextureImage() { Release(); }

    void Clear();
    // Frees owned data, then clears.
    void Release();
    // Moves the other's fields in and clears the other.
    void TakeFrom(TextureImage& other);
    // Points at caller-owned pixels (frees owned data first).
    void Set(std::uint8_t* pixels, std::int32_t rowStride, std::int32_t pixelBytes, std::int32_t w, std::int32_t h,
             GLenum pixelFormat, GLenum pixelType);
    // Resamples to the size (rows rounded up to 4 bytes) with GLU.
    void Scale(std::int32_t newWidth, std::int32_t newHeight);
    // 32-bit blue-green-red-alpha pixels to 8-bit alpha: 0 for an all-zero
    // pixel, else 255 minus the pixel's grey value (black opaque, white clear).
    void ConvertToAlpha();
    // Uploads the rows into the bound texture's top-left corner (or builds
    // mipmaps from them).
    void Upload(GLenum target, GLint internalFormat, bool mipmaps) const;
    // Copies the last column and the last row of the uploaded image into the
    // texture's texels just beyond them, where the texture is larger: linear
    // filtering at the image's right and bottom edges then blends the edge
    // with itself, not with the unused texels.
    void UploadEdges(GLenum target, std::int32_t textureWidth, std::int32_t textureHeight) const;
};

class LGLTexture : public LRefCountedObject {
public:
    // Texture flags.
    static constexpr std::uint32_t kNearest = 1;
    static constexpr std::uint32_t kRepeat = 2;
    static constexpr std::uint32_t kMipmaps = 4;
    // The largest texture side.
    static constexpr std::int32_t kMaxSide = 16384;
    static constexpr GLuint kNoName = 0xFFFFFFFFu;

    LGLTexture() = default;
    ~LGLTexture() override;

    // The smallest power of two not below n, at most kMaxSide; 0 below 1.
    static std::int32_t NextTextureSide(std::int32_t n);

    // Allocates the texture for the image (may resample or convert it in
    // place) and uploads it. Needs a current GL context.
    void Load(TextureImage& image, GLint internalFormat, std::uint32_t flags);
    // Keeps the bitmap and loads its whole root image (nearest texels, clamped).
    void LoadFromBitmap(const ConstRCPtr<LBitmap>& bitmap);
    // One textured quad: source in image pixels (left, top, right, bottom)
    // onto the target corners.
    void DrawQuad(float sl, float st, float sr, float sb, float tl, float tt, float tr, float tb) const;
    // Appends such a quad to a batch: four corners of texture s and t and
    // target x and y (kQuadFloats floats), drawn with DrawQuads.
    void AppendQuad(std::vector<float>& batch, float sl, float st, float sr, float sb, float tl, float tt, float tr,
                    float tb) const;
    // Draws a batch of quads of this texture with one vertex-array call: many
    // glyphs of one atlas then cost one draw instead of a call per vertex.
    // Texturing stays enabled afterwards (every untextured drawing of the
    // renderer disables it itself): texts drawn one after another then keep
    // the same GL state, which Mesa's software rasteriser would otherwise
    // rebuild for each.
    void DrawQuads(const std::vector<float>& batch) const;
    static constexpr std::size_t kQuadFloats = 16;

    GLuint GetName() const { return mName; }
    // Whether the texture's name is a live texture of the current context.
    bool IsLoaded() const;
    float GetTextureWidth() const { return mTextureWidth; }
    float GetTextureHeight() const { return mTextureHeight; }
    float GetImageWidth() const { return mImageWidth; }
    float GetImageHeight() const { return mImageHeight; }

private:
    void Bind();

    GLenum mTarget = GL_TEXTURE_2D;
    GLuint mName = kNoName;
    float mTextureWidth = 0;
    float mTextureHeight = 0;
    float mImageWidth = 0;
    float mImageHeight = 0;
    ConstRCPtr<LBitmap> mBitmap;
    std::shared_ptr<Platform::GL::Context> mContext;
};

} // namespace ZEK
