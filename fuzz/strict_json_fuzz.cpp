// Feeds arbitrary bytes to both JSON readers of the content. Whatever the quick reader takes, the
// thorough one must take too and build the same document from (number types and a double's bits
// included); and parseStrictJson must give exactly what the thorough reader gives: its fault, word
// for word, or its document.

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "json/QuickJson.h"
#include "json/StrictJson.h"

namespace {

using nlohmann::json;

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

bool sameDocument(const json& a, const json& b) {
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case json::value_t::object: {
            if (a.size() != b.size()) return false;
            for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
                if (i.key() != j.key() || !sameDocument(*i, *j)) return false;
            return true;
        }
        case json::value_t::array:
            if (a.size() != b.size()) return false;
            for (std::size_t i = 0; i < a.size(); ++i)
                if (!sameDocument(a[i], b[i])) return false;
            return true;
        case json::value_t::number_float:
            return std::bit_cast<std::uint64_t>(a.get<double>()) == std::bit_cast<std::uint64_t>(b.get<double>());
        default: return a == b;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ll::JsonDocument quickDocument, strictDocument;
    json thorough;
    const bool tookIt = ll::readJsonQuickly(text, quickDocument);
    const auto fault = ll::parseStrictJsonThoroughly(text, thorough);
    const auto strictFault = ll::parseStrictJson(text, strictDocument);
    const json quick = tookIt ? quickDocument.root().toLibraryJson() : json();
    const json strict = strictDocument.root().toLibraryJson();
    if (tookIt) {
        check(!fault, "the quick reader took a text the thorough one refuses");
        check(sameDocument(quick, thorough), "the quick reader built another document");
    }
    check(fault.has_value() == strictFault.has_value(), "parseStrictJson and the thorough reader disagree");
    if (fault) {
        check(fault->place == strictFault->place && fault->message == strictFault->message,
              "the fault is told otherwise");
    } else {
        check(sameDocument(strict, thorough), "parseStrictJson built another document");
    }
    return 0;
}
