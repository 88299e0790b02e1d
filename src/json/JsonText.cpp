/*
 * Appends a string or a double to the caller's string as JSON text, keeping no state between
 * calls. For a double, printf and strtod first find the shortest digits, which are then laid out
 * with or without an exponent, depending on where the decimal point falls.
 */
#include "json/JsonText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ll {

void appendJsonText(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // Without the cast, bytes from 0x80 up would be negative where char is signed, and
                // UTF-8 text would be escaped as control characters.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
                    out += escape;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

void appendJsonNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // Negative zero compares equal to 0 as well, so its sign has to come from signbit.
    if (value == 0) {
        out += std::signbit(value) ? "-0.0" : "0.0";
        return;
    }
    // The fewest significant digits that read back as the value, from printf's scientific form
    // "d.ddde±xx" (the floating-point std::to_chars is missing from some libraries).
    char sci[40];
    // 17 digits identify any double, so the last round leaves a usable form even without the
    // break; 0.1 already stops at "1e-01".
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(sci, sizeof sci, "%.*e", digits - 1, value);
        if (std::strtod(sci, nullptr) == value) break;
    }
    const std::string_view form(sci);
    std::size_t i = 0;
    if (form[0] == '-') {
        out += '-';
        i = 1;
    }
    const std::size_t e = form.find('e');
    char buffer[24];
    int k = 0;
    for (; i < e; ++i)
        if (form[i] != '.') buffer[k++] = form[i];
    const std::string_view digits(buffer, static_cast<std::size_t>(k));
    int exponent = 0;
    std::from_chars(form.data() + e + 2, form.data() + form.size(), exponent);  // after "e+" or "e-"
    if (form[e + 1] == '-') exponent = -exponent;
    // The value is 0.d1d2...dk times ten to the power n.
    const int n = exponent + 1;
    constexpr int kMinExponent = -4, kMaxExponent = 15;
    // 1500 is "1.5e+03": digits "15" and n = 4, so two zeros and ".0" follow, giving "1500.0".
    // 1e15 has n = 16 and takes the exponent form.
    if (k <= n && n <= kMaxExponent) {
        out += digits;
        out.append(static_cast<std::size_t>(n - k), '0');
        out += ".0";
    } else if (0 < n && n <= kMaxExponent) {
        // 12.5 has digits "125" and n = 2, so the point goes after "12".
        out += digits.substr(0, static_cast<std::size_t>(n));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(n));
    } else if (kMinExponent < n && n <= 0) {
        // 0.0001 has n = -3 and gets three zeros after the point; 0.00001 has n = -4 and becomes
        // "1e-05".
        out += "0.";
        out.append(static_cast<std::size_t>(-n), '0');
        out += digits;
    } else {
        out += digits[0];
        if (k > 1) {
            out += '.';
            out += digits.substr(1);
        }
        char tail[16];
        // One digit stands before the point here, where n counts from a form with none.
        const int shown = n - 1;
        std::snprintf(tail, sizeof tail, "e%c%02d", shown < 0 ? '-' : '+', shown < 0 ? -shown : shown);
        out += tail;
    }
}

}  // namespace ll
