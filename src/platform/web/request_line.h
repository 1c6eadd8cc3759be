#pragma once
// The form of an address on the wire. The system builds its addresses as
// plain texts and never escapes a value; the bytes that cannot stand in an
// HTTP request line are percent-encoded only when the address is sent.

#include <string>
#include <string_view>

namespace zentrova::platform {

// The address with every byte percent-encoded ("%XX", upper-case hex) that
// cannot stand in a request line: blank, control characters, bytes 0x7F and
// above, and '"', '<', '>', '\', '^', '`', '{', '|', '}'. A '#' is encoded
// too, so a value that holds one cannot cut the query short. After the
// first '?', which opens the query, '?', '%', '[' and ']' are encoded as
// well: a value that holds them reads back as it was. Every other byte,
// '&', '=' and '+' included, stays as it is (the service reads the values
// by the order of their keys).
std::string EncodeForRequestLine(std::string_view address);

}  // namespace zentrova::platform
