/*
 * Finds the shortest decimal digits that read back as the same float, then lays them out by hand
 * from two parts, the digits and the power of ten.
 */
#include "host/FloatText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ll {

std::string_view floatText(float value, char (&buffer)[kFloatTextSize]) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // Negative zero compares equal too, so it loses its sign.
    if (value == 0.0f) return "0";
    char sci[kFloatTextSize];
    int digits = 1;
    // Nine significant digits identify any float, so the loop tries one to eight and leaves nine
    // untested.
    for (; digits < 9; ++digits) {
        std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
        if (std::strtof(sci, nullptr) == value) break;
    }
    std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
    // sci is "-d.ddde+XX": take the sign, the significant digits and the exponent apart.
    const bool negative = sci[0] == '-';
    const char* e = std::strchr(sci, 'e');
    char mantissa[16];
    std::size_t m = 0;
    for (const char* p = sci + (negative ? 1 : 0); p < e; ++p)
        if (*p != '.') mantissa[m++] = *p;
    const int exponent = std::atoi(e + 1);

    std::size_t n = 0;
    auto put = [&](char c) { buffer[n++] = c; };
    if (negative) put('-');
    if (exponent < -7 || exponent > 20) {
        put(mantissa[0]);
        if (m > 1) {
            put('.');
            for (std::size_t i = 1; i < m; ++i) put(mantissa[i]);
        }
        n += static_cast<std::size_t>(std::snprintf(buffer + n, kFloatTextSize - n, "e%d", exponent));
    } else if (exponent < 0) {
        put('0');
        put('.');
        // 0.05 is 5e-02: exponent -2 puts one zero after the point, giving "0.05".
        for (int i = 0; i < -exponent - 1; ++i) put('0');
        for (std::size_t i = 0; i < m; ++i) put(mantissa[i]);
    } else {
        const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
        // 1000 has one digit but four whole places, so three zeros are padded; 2.5 has one whole
        // place, so a point and "5" follow.
        for (std::size_t i = 0; i < whole; ++i) put(i < m ? mantissa[i] : '0');
        if (m > whole) {
            put('.');
            for (std::size_t i = whole; i < m; ++i) put(mantissa[i]);
        }
    }
    return std::string_view(buffer, n);
}

}  // namespace ll
