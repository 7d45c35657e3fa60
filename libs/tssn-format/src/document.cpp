#include "tessaphon/tssn/document.hpp"

namespace tessaphon::tssn {
namespace {

constexpr JsonReader::Field<Head> kHeadFields[] = {
    {"format_version", JsonReader::FieldRule::Optional,
     [](JsonReader& r, Head& h) {
       bool is_null = false;
       if (!r.read_null(is_null)) return false;
       h.format_version.reset();
       return is_null || r.read_any_number(h.format_version);
     }},
};
constexpr JsonReader::Record<Head> kHead{"struct Head", "struct Head with 1 element", kHeadFields};

}  // namespace

bool read_json(JsonReader& in, Head& head) { return in.read_record(kHead, head); }

std::expected<Head, ReadError> read_head_from_text(std::string_view text) { return from_json_text<Head>(text); }

}  // namespace tessaphon::tssn
