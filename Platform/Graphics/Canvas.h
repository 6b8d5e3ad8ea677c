// Drawing on a Cairo context: the drawing half of the GDI+-shaped layer that
// the renderers use.
#pragma once

typedef struct _cairo cairo_t;

namespace ZEK::Platform::Gdi {

class Canvas {
public:
    // Draws through the context, holding a reference of its own.
    explicit Canvas(cairo_t* context);
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas();

    // The Cairo context, for the drawing code of this layer (text included).
    cairo_t* GetCairoContext() const { return mContext; }

private:
    cairo_t* mContext;
};

} // namespace ZEK::Platform::Gdi
