/* hypot for the Windows builds of the renderer's libraries, giving the bits
 * glibc's gives. cairo asks hypot whether a pattern's axes are shorter than
 * one pixel, and a turned bitmap's axes are one pixel long to the last bit.
 * On Windows cairo calls msvcrt.dll's _hypot, whose answers differ between
 * Windows versions and Wine: where one answers 1 - 2^-53 and glibc 1, cairo
 * rounds the drawing's extents another way, and a needle's edge lands a
 * level apart. windows_libs.sh adds this file to libcairo.a, so that cairo,
 * and every program linked with it, calls this one instead, under both
 * names.
 *
 * The algorithm is Borges' ("An Improved Algorithm for hypot(a,b)", 2019),
 * the one glibc has used since 2.35: the square root of the rounded sum of
 * squares, corrected by one Newton step whose residual is worked out
 * without fused multiply-add; inputs are scaled away from overflow and
 * underflow first. */
#include <math.h>
#include <stdint.h>
#include <string.h>

/* A signalling NaN: its quiet bit, the mantissa's highest, is clear. */
static int hypot_signalling(double v) {
  uint64_t b;
  memcpy(&b, &v, sizeof b);
  return isnan(v) && !(b & ((uint64_t)1 << 51));
}

/* ax >= ay >= 0, neither so large nor so small that squaring fails. */
static double hypot_corrected(double ax, double ay) {
  double h = sqrt(ax * ax + ay * ay);
  double t1, t2;
  if (h <= 2.0 * ay) {
    double d = h - ay;
    t1 = ax * (2.0 * d - ax);
    t2 = (d - 2.0 * (ax - ay)) * d;
  } else {
    double d = h - ax;
    t1 = 2.0 * d * (ax - 2.0 * ay);
    t2 = (4.0 * d - ay) * ay + d * d;
  }
  return h - (t1 + t2) / (2.0 * h);
}

double windows_libs_hypot(double x, double y) {
  static const double SCALE = 0x1p-600, LARGE = 0x1p+511, TINY = 0x1p-511, EPSILON = 0x1p-54;
  if (!isfinite(x) || !isfinite(y))
    return (isinf(x) || isinf(y)) && !hypot_signalling(x) && !hypot_signalling(y) ? INFINITY : x + y;
  x = fabs(x);
  y = fabs(y);
  double ax = x < y ? y : x, ay = x < y ? x : y;
  /* Beside a much larger side, the smaller one no longer counts. */
  if (ax > LARGE) return ay <= ax * EPSILON ? ax + ay : hypot_corrected(ax * SCALE, ay * SCALE) / SCALE;
  if (ay < TINY) return ax >= ay / EPSILON ? ax + ay : hypot_corrected(ax / SCALE, ay / SCALE) * SCALE;
  return ay <= ax * EPSILON ? ax + ay : hypot_corrected(ax, ay);
}

#if defined(_WIN32)
double hypot(double x, double y) { return windows_libs_hypot(x, y); }
double _hypot(double x, double y) { return windows_libs_hypot(x, y); }
#endif
