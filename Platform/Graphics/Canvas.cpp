#include "Platform/Graphics/Canvas.h"

#include <cairo.h>

namespace ZEK::Platform::Gdi {

Canvas::Canvas(cairo_t* context) : mContext(cairo_reference(context)) {}

Canvas::~Canvas()
{
    cairo_destroy(mContext);
}

} // namespace ZEK::Platform::Gdi
