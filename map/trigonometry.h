// Sine and cosine as the map computes them, the same bits in every build.
// The C libraries differ: glibc's and the Windows runtime's results part in
// the last bit for about one angle in three hundred, and MinGW's x87
// versions lose the angle altogether past 2^63 radians. A heading turns the
// map and places a clicked waypoint to the last bit of its position word, so
// the module brings its own: the argument reduced exactly against 2/π (its
// bits worked out at compile time), then the classic minimax polynomials on
// [-π/4, π/4]. Accurate to within one unit in the last place.
#pragma once

#include <bit>
#include <cstdint>

namespace trigonometry_detail {

// Fixed-point numbers for the compile-time table: w[0] the integer part,
// then 32-bit fraction words, most significant first.
constexpr int BIG_WORDS = 48;
struct BIG {
  uint32_t w[BIG_WORDS] = {};
};

constexpr void big_divide(BIG& a, uint32_t d) {
  uint64_t r = 0;
  for (uint32_t& word : a.w) {
    uint64_t cur = (r << 32) | word;
    word = static_cast<uint32_t>(cur / d);
    r = cur % d;
  }
}

constexpr void big_add(BIG& a, const BIG& b) {
  uint64_t carry = 0;
  for (int i = BIG_WORDS - 1; i >= 0; --i) {
    uint64_t s = uint64_t{a.w[i]} + b.w[i] + carry;
    a.w[i] = static_cast<uint32_t>(s);
    carry = s >> 32;
  }
}

constexpr void big_subtract(BIG& a, const BIG& b) {
  int64_t borrow = 0;
  for (int i = BIG_WORDS - 1; i >= 0; --i) {
    int64_t d = int64_t{a.w[i]} - b.w[i] - borrow;
    borrow = d < 0 ? 1 : 0;
    a.w[i] = static_cast<uint32_t>(d + (borrow << 32));
  }
}

constexpr void big_multiply(BIG& a, uint32_t m) {
  uint64_t carry = 0;
  for (int i = BIG_WORDS - 1; i >= 0; --i) {
    uint64_t p = uint64_t{a.w[i]} * m + carry;
    a.w[i] = static_cast<uint32_t>(p);
    carry = p >> 32;
  }
}

constexpr bool big_less(const BIG& a, const BIG& b) {
  for (int i = 0; i < BIG_WORDS; ++i)
    if (a.w[i] != b.w[i]) return a.w[i] < b.w[i];
  return false;
}

constexpr bool big_zero(const BIG& a) {
  for (uint32_t word : a.w)
    if (word) return false;
  return true;
}

// arctan(1/k) by its series.
constexpr BIG big_arctan_inverse(uint32_t k) {
  BIG sum, power;
  power.w[0] = 1;
  big_divide(power, k);
  for (uint32_t n = 0; !big_zero(power); ++n) {
    BIG term = power;
    big_divide(term, 2 * n + 1);
    if (n % 2 == 0)
      big_add(sum, term);
    else
      big_subtract(sum, term);
    big_divide(power, k * k);
  }
  return sum;
}

// Machin: π = 16 arctan(1/5) − 4 arctan(1/239).
constexpr BIG big_pi() {
  BIG a = big_arctan_inverse(5), b = big_arctan_inverse(239);
  big_multiply(a, 16);
  big_multiply(b, 4);
  big_subtract(a, b);
  return a;
}

// The first 64 × 19 bits of 2/π after the binary point, by long division.
constexpr int TABLE_WORDS = 19;
struct TWO_OVER_PI_BITS {
  uint64_t word[TABLE_WORDS] = {};
};

constexpr TWO_OVER_PI_BITS two_over_pi_bits() {
  BIG pi = big_pi(), r;
  r.w[0] = 2;
  TWO_OVER_PI_BITS bits;
  for (int i = 0; i < 64 * TABLE_WORDS; ++i) {
    big_multiply(r, 2);
    if (!big_less(r, pi)) {
      big_subtract(r, pi);
      bits.word[i / 64] |= uint64_t{1} << (63 - i % 64);
    }
  }
  return bits;
}

inline constexpr TWO_OVER_PI_BITS TWO_OVER_PI = two_over_pi_bits();
static_assert(TWO_OVER_PI.word[0] == 0xA2F9836E4E441529u, "2/pi begins 0.A2F9836E4E441529...");

// 64 bits of 2/π starting at bit `start` (bit 1 is the first after the point).
constexpr uint64_t two_over_pi_at(int start) {
  int w = (start - 1) / 64, o = (start - 1) % 64;
  uint64_t high = TWO_OVER_PI.word[w] << o;
  return o ? high | (TWO_OVER_PI.word[w + 1] >> (64 - o)) : high;
}

// 64 × 64 → 128 bits, in 32-bit pieces: 32-bit builds have no wider type.
inline void multiply_wide(uint64_t a, uint64_t b, uint64_t* high, uint64_t* low) {
  uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
  uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  *low = (middle << 32) | (p00 & 0xFFFFFFFFu);
  *high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
}

// A 256-bit number, word 0 the least significant.
struct WIDE {
  uint64_t w[4] = {};
  bool bit(int i) const { return i >= 0 && i < 256 && ((w[i / 64] >> (i % 64)) & 1); }
  // Bits lowest … lowest + 63; those below bit 0 read as zero.
  uint64_t bits_from(int lowest) const {
    if (lowest <= -64 || lowest >= 256) return 0;
    if (lowest < 0) return w[0] << -lowest;
    int i = lowest / 64, o = lowest % 64;
    uint64_t out = w[i] >> o;
    if (o && i + 1 < 4) out |= w[i + 1] << (64 - o);
    return out;
  }
  // Keeps bits 0 … n − 1.
  void keep_low(int n) {
    for (int i = 0; i < 4; ++i) {
      if (n <= 64 * i)
        w[i] = 0;
      else if (n < 64 * (i + 1))
        w[i] &= (uint64_t{1} << (n - 64 * i)) - 1;
    }
  }
  // The highest set bit, or -1.
  int top() const {
    for (int i = 3; i >= 0; --i)
      if (w[i]) return 64 * i + 63 - std::countl_zero(w[i]);
    return -1;
  }
};

inline double power_of_two(int e) { return std::bit_cast<double>(static_cast<uint64_t>(e + 1023) << 52); }

// An integer below 2^53, converted exactly whatever the build's conversions.
inline double exact_double(uint64_t v) {
  return static_cast<double>(static_cast<uint32_t>(v >> 32)) * 4294967296.0 +
         static_cast<double>(static_cast<uint32_t>(v));
}

// a · b exactly as a sum of two doubles (Dekker's product, no fused ops).
inline void product_exact(double a, double b, double* p, double* e) {
  constexpr double SPLIT = 134217729.0;  // 2^27 + 1
  double ca = SPLIT * a, cb = SPLIT * b;
  double ah = ca - (ca - a), al = a - ah;
  double bh = cb - (cb - b), bl = b - bh;
  *p = a * b;
  *e = ((ah * bh - *p) + ah * bl + al * bh) + al * bl;
}

struct REDUCED {
  int quadrant;  // modulo 4
  double hi, lo;
};

// |x| = quadrant · π/2 + (hi + lo), |hi + lo| ≤ π/4, for finite |x| ≥ π/4:
// the fraction of x · 2/π worked out in integers from the bits of 2/π that
// can matter, 192 of them.
inline REDUCED reduce(double x) {
  uint64_t bits = std::bit_cast<uint64_t>(x) & 0x7FFFFFFFFFFFFFFFu;
  uint64_t mantissa = (bits & 0xFFFFFFFFFFFFFu) | (uint64_t{1} << 52);
  int exponent = static_cast<int>(bits >> 52) - 1075;  // |x| = mantissa · 2^exponent
  int start = exponent - 1 > 1 ? exponent - 1 : 1;      // earlier bits give multiples of 4
  uint64_t window[3] = {two_over_pi_at(start + 128), two_over_pi_at(start + 64), two_over_pi_at(start)};
  WIDE p;
  uint64_t carry = 0;
  for (int i = 0; i < 3; ++i) {
    uint64_t high, low;
    multiply_wide(mantissa, window[i], &high, &low);
    low += carry;
    high += low < carry ? 1 : 0;
    p.w[i] = low;
    carry = high;
  }
  p.w[3] = carry;
  int fraction_bits = start + 191 - exponent;  // p · 2^-fraction_bits = the product
  int quadrant = (p.bit(fraction_bits) ? 1 : 0) + (p.bit(fraction_bits + 1) ? 2 : 0);
  // The fraction, or for one of a half and more its distance to the next
  // quadrant, negative.
  WIDE f = p;
  f.keep_low(fraction_bits);
  bool negative = p.bit(fraction_bits - 1);
  if (negative) {
    ++quadrant;
    uint64_t borrow = 1;  // 2^fraction_bits − f, within fraction_bits bits
    for (uint64_t& word : f.w) {
      uint64_t inverted = ~word;
      word = inverted + borrow;
      borrow = (borrow && word == 0) ? 1 : 0;
    }
    f.keep_low(fraction_bits);
  }
  int top = f.top();
  if (top < 0) return {quadrant & 3, 0.0, 0.0};
  uint64_t a = f.bits_from(top - 63) >> 11, b = f.bits_from(top - 116) >> 11;
  double f_hi = exact_double(a) * power_of_two(top - 52 - fraction_bits);
  double f_lo = exact_double(b) * power_of_two(top - 105 - fraction_bits);
  // Times π/2, as a sum of two doubles.
  constexpr double PIO2_HI = 1.5707963267948966;      // 0x3FF921FB54442D18
  constexpr double PIO2_LO = 6.123233995736766e-17;   // 0x3C91A62633145C07
  double product, error;
  product_exact(f_hi, PIO2_HI, &product, &error);
  error += f_hi * PIO2_LO + f_lo * PIO2_HI;
  double hi = product + error;
  double lo = error - (hi - product);
  if (negative) hi = -hi, lo = -lo;
  return {quadrant & 3, hi, lo};
}

// The polynomials on [-π/4, π/4], with the reduced argument's tail y.
inline double kernel_sin(double x, double y) {
  constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                   S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                   S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
  double z = x * x, w = z * z;
  double r = S2 + z * (S3 + z * S4) + z * w * (S5 + z * S6);
  double v = z * x;
  if (y == 0) return x + v * (S1 + z * r);
  return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

inline double kernel_cos(double x, double y) {
  constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                   C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                   C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
  double z = x * x, w = z * z;
  double r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
  double hz = 0.5 * z;
  w = 1.0 - hz;
  return w + (((1.0 - w) - hz) + (z * r - x * y));
}

constexpr double QUARTER_PI = 0.7853981633974483;
// Below this sin x rounds to x and cos x to 1.
constexpr double TINY = 7.450580596923828e-09;  // 2^-27

}  // namespace trigonometry_detail

inline double trigonometry_sin(double x) {
  using namespace trigonometry_detail;
  if (x != x || x - x != 0) return x - x;  // not a number, or infinite
  double magnitude = x < 0 ? -x : x;
  if (magnitude < TINY) return x;
  REDUCED r = magnitude <= QUARTER_PI ? REDUCED{0, magnitude, 0.0} : reduce(magnitude);
  double s;
  switch (r.quadrant) {
    case 0: s = kernel_sin(r.hi, r.lo); break;
    case 1: s = kernel_cos(r.hi, r.lo); break;
    case 2: s = -kernel_sin(r.hi, r.lo); break;
    default: s = -kernel_cos(r.hi, r.lo); break;
  }
  return x < 0 ? -s : s;
}

inline double trigonometry_cos(double x) {
  using namespace trigonometry_detail;
  if (x != x || x - x != 0) return x - x;
  double magnitude = x < 0 ? -x : x;
  if (magnitude < TINY) return 1.0;
  REDUCED r = magnitude <= QUARTER_PI ? REDUCED{0, magnitude, 0.0} : reduce(magnitude);
  switch (r.quadrant) {
    case 0: return kernel_cos(r.hi, r.lo);
    case 1: return -kernel_sin(r.hi, r.lo);
    case 2: return -kernel_cos(r.hi, r.lo);
    default: return kernel_sin(r.hi, r.lo);
  }
}
