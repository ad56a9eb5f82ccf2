#include "radiation/fin_shadow.h"

#include <algorithm>
#include <cmath>

namespace hamsim {

namespace {

constexpr double kPiDouble = 3.14159265358979324;

struct Pt {
  double u = 0, z = 0;
};

// A convex polygon, counter-clockwise. Each clip by a quadrilateral adds at
// most four corners to the element's four.
struct Polygon {
  std::array<Pt, 4 + 4 * (kMaxFinsPerElement + 1)> p{};
  int n = 0;
};

double Cross(const Pt& o, const Pt& a, const Pt& b) {
  return (a.u - o.u) * (b.z - o.z) - (a.z - o.z) * (b.u - o.u);
}

double Area(const Polygon& poly) {
  double twice = 0.0;
  for (int i = 0; i < poly.n; ++i) {
    const Pt& a = poly.p[static_cast<std::size_t>(i)];
    const Pt& b = poly.p[static_cast<std::size_t>((i + 1) % poly.n)];
    twice += a.u * b.z - b.u * a.z;
  }
  return 0.5 * twice;
}

// The part of `subject` inside the convex `clip` (both counter-clockwise).
Polygon Clip(const Polygon& subject, const Polygon& clip) {
  Polygon out = subject;
  for (int e = 0; e < clip.n && out.n > 0; ++e) {
    const Pt& a = clip.p[static_cast<std::size_t>(e)];
    const Pt& b = clip.p[static_cast<std::size_t>((e + 1) % clip.n)];
    const Polygon in = out;
    out.n = 0;
    for (int i = 0; i < in.n; ++i) {
      const Pt& p = in.p[static_cast<std::size_t>(i)];
      const Pt& q = in.p[static_cast<std::size_t>((i + 1) % in.n)];
      const double sp = Cross(a, b, p);
      const double sq = Cross(a, b, q);
      if (sp >= 0.0) out.p[static_cast<std::size_t>(out.n++)] = p;
      if ((sp >= 0.0) != (sq >= 0.0)) {
        const double t = sp / (sp - sq);
        out.p[static_cast<std::size_t>(out.n++)] =
            Pt{p.u + t * (q.u - p.u), p.z + t * (q.z - p.z)};
      }
    }
  }
  return out;
}

// A quadrilateral, turned counter-clockwise; false when it has no area (a
// device seen edge-on).
bool Quad(const Pt& a, const Pt& b, const Pt& c, const Pt& d, Polygon* q) {
  q->n = 4;
  q->p[0] = a;
  q->p[1] = b;
  q->p[2] = c;
  q->p[3] = d;
  const double area = Area(*q);
  if (std::fabs(area) < 1e-12) return false;
  if (area < 0.0) std::reverse(q->p.begin(), q->p.begin() + 4);
  return true;
}

// View factor from an l x b rectangle to an l x c rectangle at right angles
// sharing its edge of length l.
double Perpendicular(double l, double b, double c) {
  if (!(l > 0.0) || !(b > 0.0) || !(c > 0.0)) return 0.0;
  const double W = b / l, H = c / l;
  const double W2 = W * W, H2 = H * H, R2 = W2 + H2, R = std::sqrt(R2);
  const double logs = std::log((1 + W2) * (1 + H2) / (1 + R2)) +
                      W2 * std::log(W2 * (1 + R2) / ((1 + W2) * R2)) +
                      H2 * std::log(H2 * (1 + R2) / ((1 + H2) * R2));
  return (W * std::atan(1 / W) + H * std::atan(1 / H) - R * std::atan(1 / R) +
          0.25 * logs) /
         (kPiDouble * W);
}

// Area times view factor from the wall strip gap..gap+width out from the
// fin's line to the fin (depth deep), both `length` long along the line
// and level with each other.
double AlignedExchange(double length, double gap, double width, double depth) {
  if (!(length > 0.0)) return 0.0;
  return length * ((gap + width) * Perpendicular(length, gap + width, depth) -
                   gap * Perpendicular(length, gap, depth));
}

// Area times view factor from the strip over heights x1..x2 to the fin over
// y1..y2, by the sums of level pieces.
double Exchange(double x1, double x2, double y1, double y2, double gap,
                double width, double depth) {
  if (!(x2 > x1) || !(y2 > y1)) return 0.0;
  auto g = [&](double l) { return AlignedExchange(std::fabs(l), gap, width, depth); };
  return 0.5 * (g(x2 - y1) + g(y2 - x1) - g(x1 - y1) - g(x2 - y2));
}

// Lateral extent of x or y coordinates along the wall of face `face`, to
// the right as seen from outside.
void Lateral(int face, float x1, float x2, float y1, float y2, float* lo,
             float* hi) {
  switch (face) {
    case 1:
      *lo = std::min(x1, x2), *hi = std::max(x1, x2);
      break;
    case 2:
      *lo = -std::max(y1, y2), *hi = -std::min(y1, y2);
      break;
    case 3:
      *lo = -std::max(x1, x2), *hi = -std::min(x1, x2);
      break;
    default:
      *lo = std::min(y1, y2), *hi = std::max(y1, y2);
      break;
  }
}

constexpr int kFinStrips = 200;

}  // namespace

bool FinsOnWallFace(const BuildingElement& element, int face) {
  if (element.fins.empty()) return true;
  const Point3& p1 = element.corner[1];
  const Point3& p2 = element.corner[2];
  return ((face == 1 || face == 3) && p1.y == p2.y) ||
         ((face == 2 || face == 4) && p1.x == p2.x);
}

FinShadowLayout LayoutFins(const BuildingModel& model,
                           const BuildingElement& element, int face) {
  FinShadowLayout g;
  const Point3& p1 = element.corner[1];
  const Point3& p2 = element.corner[2];
  g.zlo = std::min(p1.z, p2.z);
  g.zhi = std::max(p1.z, p2.z);
  if (face < 1 || face > 4) return g;
  Lateral(face, p1.x, p2.x, p1.y, p2.y, &g.u1, &g.u2);
  if (element.shadingDevice != 0) {
    const ShadingDevice& d = model.shadingDevices[element.shadingDevice];
    g.overhang = true;
    Lateral(face, d.x1, d.x2, d.y1, d.y2, &g.overhangStart, &g.overhangEnd);
    g.overhangHeight = d.z1;
    g.overhangDepth = d.z2;
  }
  for (int n : element.fins) {
    if (g.finCount == kMaxFinsPerElement) break;
    const SideFin& f = model.fins[n];
    FinInPlane& p = g.fins[static_cast<std::size_t>(g.finCount++)];
    p.u = f.side == kLeftFin ? g.u1 - f.distance : g.u2 + f.distance;
    p.depth = f.depth;
    p.bottom = f.bottom;
    p.top = f.top;
  }
  return g;
}

float SunlitFractionWithFins(const FinShadowLayout& g, const SunPosition& sun,
                             float azimuth) {
  const double height = double{g.zhi} - g.zlo;
  const double width = double{g.u2} - g.u1;
  if (!(height > 0.0) || !(width > 0.0)) return 1.0f;
  const double ztop =
      g.overhang ? std::min(double{g.zhi}, double{g.overhangHeight}) : g.zhi;
  const double below = std::max(0.0, ztop - g.zlo);
  const double psi = double{sun.azimuth} - azimuth;
  const double toward = double{sun.cosAltitude} * std::cos(psi);
  if (!sun.up || !(toward > 0.0)) {
    return static_cast<float>(below / height);
  }
  // Where the shadow of a point one metre out from the wall falls, relative
  // to the point's foot on the wall.
  const double du = double{sun.cosAltitude} * std::sin(psi) / toward;
  const double dz = -double{sun.sinAltitude} / toward;

  std::array<Polygon, kMaxFinsPerElement + 1> shadows{};
  int count = 0;
  if (g.overhang && g.overhangDepth > 0.0f) {
    const double c = g.overhangDepth, h = g.overhangHeight;
    const double s = g.overhangStart, e = g.overhangEnd;
    count += Quad(Pt{s, h}, Pt{e, h}, Pt{e + c * du, h + c * dz},
                  Pt{s + c * du, h + c * dz}, &shadows[static_cast<std::size_t>(count)]);
  }
  for (int k = 0; k < g.finCount; ++k) {
    const FinInPlane& f = g.fins[static_cast<std::size_t>(k)];
    const double d = f.depth;
    count += Quad(Pt{f.u, f.bottom}, Pt{f.u + d * du, f.bottom + d * dz},
                  Pt{f.u + d * du, f.top + d * dz}, Pt{f.u, f.top},
                  &shadows[static_cast<std::size_t>(count)]);
  }

  Polygon element;
  element.n = 4;
  element.p[0] = Pt{g.u1, g.zlo};
  element.p[1] = Pt{g.u2, g.zlo};
  element.p[2] = Pt{g.u2, g.zlo + below};
  element.p[3] = Pt{g.u1, g.zlo + below};
  double shaded = 0.0;
  if (below > 0.0) {
    for (int mask = 1; mask < (1 << count); ++mask) {
      Polygon part = element;
      int pieces = 0;
      for (int k = 0; k < count && part.n >= 3; ++k) {
        if ((mask >> k) & 1) {
          part = Clip(part, shadows[static_cast<std::size_t>(k)]);
          ++pieces;
        }
      }
      if (part.n < 3) continue;
      shaded += (pieces % 2 == 1 ? 1.0 : -1.0) * Area(part);
    }
  }
  const double sunlit = std::clamp(width * below - shaded, 0.0, width * below);
  return static_cast<float>(sunlit / (width * height));
}

FinViewFactors FinViewFactor(float width, float zlo, float zhi, float distance,
                             float depth, float bottom, float top) {
  FinViewFactors f;
  const double area = double{width} * (double{zhi} - zlo);
  if (!(area > 0.0) || !(depth > 0.0f) || !(top > bottom)) return f;
  f.total = static_cast<float>(
      Exchange(zlo, zhi, bottom, top, distance, width, depth) / area);
  // Each strip sees as sky the part of the fin above its middle.
  const double step = (double{zhi} - zlo) / kFinStrips;
  double sky = 0.0;
  for (int k = 0; k < kFinStrips; ++k) {
    const double a = zlo + k * step, b = a + step;
    const double from = std::max(double{bottom}, 0.5 * (a + b));
    sky += Exchange(a, b, from, top, distance, width, depth);
  }
  f.sky = static_cast<float>(std::min(sky / area, double{f.total}));
  return f;
}

void TakeFinViewFactors(const BuildingModel& model, BuildingElement& element) {
  const Point3& p1 = element.corner[1];
  const Point3& p2 = element.corner[2];
  const float width =
      p1.y == p2.y ? std::fabs(p1.x - p2.x) : std::fabs(p1.y - p2.y);
  const float zlo = std::min(p1.z, p2.z), zhi = std::max(p1.z, p2.z);
  for (int n : element.fins) {
    const SideFin& fin = model.fins[n];
    const FinViewFactors f = FinViewFactor(width, zlo, zhi, fin.distance,
                                           fin.depth, fin.bottom, fin.top);
    element.skyViewFactor = std::max(0.0f, element.skyViewFactor - f.sky);
    element.groundViewFactor =
        std::max(0.0f, element.groundViewFactor - (f.total - f.sky));
  }
}

}  // namespace hamsim
