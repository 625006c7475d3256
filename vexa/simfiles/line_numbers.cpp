// Number conversions of the text line lists: the forms the inline paths of
// line_numbers.h leave to the library.
#include "vexa/simfiles/line_numbers.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace simnum {

const double kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                           1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
const float kPow10f[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

namespace {

const double kFloatMax = 3.4028234663852886e38, kFloatMinNormal = 1.1754943508222875e-38;

// The text without blanks around it; the library takes no leading '+'.
std::string_view Bare(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && SimIsBlank(s[b])) b++;
  while (e > b && SimIsBlank(s[e - 1])) e--;
  if (e - b >= 2 && s[b] == '+' && s[b + 1] != '+' && s[b + 1] != '-') b++;
  return s.substr(b, e - b);
}

// The float nearest to a decimal of a mantissa up to 2^53 and a power of
// ten from -44 to 22, through a double: the double is the exact value rounded once
// (powers up to 22) or twice, so within two units of its last place. Its
// float rounding is the float nearest to the exact value unless the double
// lies that close to a point halfway between two floats; then, and outside
// the normal float range, FALSE.
bool ThroughDouble(const Decimal &d, float *v) {
  if (d.mant > kExactDouble || d.pow10 < -44 || d.pow10 > 22) return false;
  double x = (double)d.mant;
  if (d.pow10 >= 0)
    x *= kPow10[d.pow10];
  else if (d.pow10 >= -22)
    x /= kPow10[-d.pow10];
  else
    x = x / kPow10[22] / kPow10[-d.pow10 - 22];
  if (x != 0.0 && (x < kFloatMinNormal || x > kFloatMax)) return false;
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const uint64_t low = bits & ((1ull << 29) - 1), half = 1ull << 28;
  if (low + 2 >= half && low <= half + 2) return false;
  *v = (float)(d.neg ? -x : x);
  return true;
}

} // namespace

bool ToDoubleLibrary(std::string_view s, double *v) {
  s = Bare(s);
  double x = 0.0;
  std::from_chars_result r = std::from_chars(s.data(), s.data() + s.size(), x);
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(x)) return false;
  *v = x;
  return true;
}

bool ToFloatLibrary(std::string_view s, const Decimal *scanned, float *v) {
  if (scanned && ThroughDouble(*scanned, v)) return true;
  s = Bare(s);
  if (s.empty()) return false;
  float x = 0.0f;
  std::from_chars_result r = std::from_chars(s.data(), s.data() + s.size(), x);
  if (r.ptr != s.data() + s.size()) return false;
  if (r.ec == std::errc::result_out_of_range) {
    // Below the float range: the nearest float of the double, 0 or subnormal.
    double wide = 0.0;
    if (!ToDoubleLibrary(s, &wide) || std::fabs(wide) > kFloatMax) return false;
    x = (float)wide;
  } else if (r.ec != std::errc() || !std::isfinite(x)) {
    return false;
  }
  *v = x;
  return true;
}

} // namespace simnum
