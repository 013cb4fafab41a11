// Names and texts on their way into JSON and HTML: file names and debug texts are bytes, while both
// formats promise UTF-8, so every JSON and HTML writer of the tool passes its text through here.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace EcforgeCli {

// Returns `bytes` as well-formed UTF-8: each ill-formed part (a byte that starts no sequence, a
// sequence cut short, an overlong form, a surrogate, a value past U+10FFFF) becomes U+FFFD, one per
// maximal ill-formed subpart as Unicode recommends. Well-formed text comes back unchanged.
std::string ValidUtf8(std::string_view bytes);

// Returns `bytes` as HTML text for an element or an attribute value: ValidUtf8, then & < > " ' as
// character references and each control character (U+0000-U+001F, U+007F-U+009F) shown as \u00XX,
// the way JSON writes it, since HTML may not carry control characters at all.
std::string HtmlText(std::string_view bytes);

// Returns `json` as text indented by `indent` spaces (as nlohmann's dump), every string and key made
// well-formed UTF-8 first.
std::string JsonText(nlohmann::ordered_json json, int indent = 2);

}  // namespace EcforgeCli
