/*
 * Fills an outline by feeding its points to a GLU tessellator whose callbacks are GL functions, so
 * the triangles go out with whatever colour, matrix or open display list is current. The
 * tessellator and its point store belong to the thread; constructing a CGLPolygon makes them, and
 * Tessellate counts on that having happened on its own thread.
 */
#include "ZEKFramework/Renderer/OpenGL/GLPolygon.h"

#include "Platform/OpenGL/GL.h"

#include <memory>
#include <vector>

namespace ZEK {

namespace {

using TessCallback = void (*)();

struct Tessellator {
    GLUtesselator* tess = nullptr;
    // Three doubles per point; the tessellator keeps their addresses until
    // the polygon ends, so the store grows before a contour starts.
    std::vector<double> vertices;

    Tessellator()
    {
        tess = gluNewTess();
        if (!tess) {
            return;
        }
        // The points lie in the z = 0 plane, so the normal is given and GLU need not work one out.
        gluTessNormal(tess, 0, 0, 1);
        gluTessProperty(tess, GLU_TESS_TOLERANCE, 1.0);
        // The GL entry points themselves (glBegin ... name the loaded ones).
        gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<TessCallback>(glVertex3dv));
        gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<TessCallback>(glBegin));
        gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<TessCallback>(glEnd));
    }
    Tessellator(const Tessellator&) = delete;
    Tessellator& operator=(const Tessellator&) = delete;
    ~Tessellator()
    {
        if (tess) {
            gluDeleteTess(tess);
        }
    }
};

std::unique_ptr<Tessellator>& ThreadTessellator()
{
    thread_local std::unique_ptr<Tessellator> tessellator;
    return tessellator;
}

} // namespace

CGLPolygon::CGLPolygon()
{
    if (!ThreadTessellator()) {
        ThreadTessellator() = std::make_unique<Tessellator>();
    }
}

std::size_t CGLPolygon::GetVertexCapacity()
{
    const auto& t = ThreadTessellator();
    return t ? t->vertices.size() : 0;
}

void CGLPolygon::Tessellate(const PolylineT<float>& polyline)
{
    Tessellator& t = *ThreadTessellator();
    const std::size_t n = polyline.points.size();
    if (!t.tess || n < 3) {
        return;
    }
    // Grows but does not shrink: 5 points need 15 doubles, and a later triangle uses the first 9.
    if (t.vertices.size() < 3 * n) {
        t.vertices.resize(3 * n);
    }
    gluTessProperty(t.tess, GLU_TESS_BOUNDARY_ONLY, GL_FALSE);
    gluTessBeginPolygon(t.tess, t.vertices.data());
    gluTessBeginContour(t.tess);
    for (std::size_t i = 0; i < n; ++i) {
        double* v = &t.vertices[3 * i];
        v[0] = polyline.points[i].x;
        v[1] = polyline.points[i].y;
        v[2] = 0;
        // v goes in twice: as the position to tessellate and as the data handed back to
        // glVertex3dv.
        gluTessVertex(t.tess, v, v);
    }
    gluTessEndContour(t.tess);
    gluTessEndPolygon(t.tess);
}

} // namespace ZEK
