#include "usb/drive_database.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <exception>

namespace zentrova::usb {

namespace {

constexpr std::size_t kEntryFields = 5;
constexpr std::size_t kFamilyField = 0;
constexpr std::size_t kIdsField = 1;
constexpr std::size_t kRevisionsField = 2;
constexpr std::size_t kPresetField = 4;

constexpr std::string_view kUsbPrefix = "USB:";
constexpr std::string_view kDeviceTypeOption = "-d";
constexpr std::string_view kBlank = " \t\r\n\f\v";
constexpr std::string_view kPatternOperators = ":()|[].*+?-^$";
constexpr std::string_view kRepetitions = "*+?";

struct Token {
  enum class Kind { kOpen, kClose, kComma, kString, kEnd, kBad };
  Kind kind = Kind::kEnd;
  std::string value;  // kString
};

// The tokens of C source text as far as a database uses it: braces, commas
// and string literals (adjacent ones joined); comments and blank space
// between them are skipped. Anything else is a bad token, and the rest of
// its line is skipped.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : text_(text) {}

  Token Next() {
    SkipBlankAndComments();
    if (at_ >= text_.size()) return {};
    const char c = text_[at_];
    if (c == '{' || c == '}' || c == ',') {
      ++at_;
      return {c == '{'   ? Token::Kind::kOpen
              : c == '}' ? Token::Kind::kClose
                         : Token::Kind::kComma,
              {}};
    }
    if (c == '"') return JoinedStrings();
    SkipLine();
    return {Token::Kind::kBad, {}};
  }

 private:
  bool StartsWith(std::string_view s) const { return text_.substr(at_).starts_with(s); }

  void SkipLine() {
    const std::size_t end = text_.find('\n', at_);
    at_ = end == std::string_view::npos ? text_.size() : end + 1;
  }

  void SkipBlankAndComments() {
    while (at_ < text_.size()) {
      if (kBlank.find(text_[at_]) != std::string_view::npos) {
        ++at_;
      } else if (StartsWith("//")) {
        SkipLine();
      } else if (StartsWith("/*")) {
        const std::size_t end = text_.find("*/", at_ + 2);
        at_ = end == std::string_view::npos ? text_.size() : end + 2;
      } else {
        return;
      }
    }
  }

  Token JoinedStrings() {
    Token token{Token::Kind::kString, {}};
    bool good = true;
    do {
      good = String(token.value) && good;
      SkipBlankAndComments();
    } while (at_ < text_.size() && text_[at_] == '"');
    if (!good) token.kind = Token::Kind::kBad;
    return token;
  }

  // One literal from its opening quote; false when it is unterminated,
  // holds an escape a database does not use, or grows too long.
  bool String(std::string& into) {
    ++at_;
    bool good = true;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return good && into.size() <= kMaxStringBytes;
      if (c == '\n') return false;
      if (c != '\\') {
        Append(into, c);
        continue;
      }
      if (at_ >= text_.size()) return false;
      const char escaped = text_[at_++];
      if (escaped == 'n') {
        Append(into, '\n');
      } else if (escaped == '\\' || escaped == '"') {
        Append(into, escaped);
      } else if (escaped != '\n') {
        good = false;
      }
    }
    return false;
  }

  // Past the limit a string only shows that it is too long.
  static void Append(std::string& into, char c) {
    if (into.size() <= kMaxStringBytes) into += c;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// The five strings of each well-formed initialiser, in file order.
class EntryReader {
 public:
  explicit EntryReader(std::string_view text) : tokens_(text) {}

  // False at the end of the text.
  bool Next(std::array<std::string, kEntryFields>& fields) {
    for (;;) {
      if (!reopened_) {
        Token::Kind kind = tokens_.Next().kind;
        while (kind != Token::Kind::kOpen && kind != Token::Kind::kEnd) kind = tokens_.Next().kind;
        if (kind == Token::Kind::kEnd) return false;
      }
      reopened_ = false;
      if (Fields(fields)) return true;
    }
  }

 private:
  // The rest of an initialiser after its "{".
  bool Fields(std::array<std::string, kEntryFields>& fields) {
    for (std::size_t i = 0; i < kEntryFields; ++i) {
      Token value = tokens_.Next();
      if (value.kind != Token::Kind::kString) {
        // An entry opened where a string belongs starts the next try.
        reopened_ = value.kind == Token::Kind::kOpen;
        return false;
      }
      fields[i] = std::move(value.value);
      const Token::Kind after = tokens_.Next().kind;
      if (after == Token::Kind::kClose) return i + 1 == kEntryFields;
      if (after != Token::Kind::kComma) return false;
    }
    // A trailing comma before the closing brace.
    return tokens_.Next().kind == Token::Kind::kClose;
  }

  Tokenizer tokens_;
  bool reopened_ = false;
};

std::string_view Trimmed(std::string_view s) {
  const std::size_t first = s.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlank) - first + 1);
}

// "USB: DEVICE; BRIDGE", either part possibly empty.
void ReadNames(std::string_view family, UsbDatabaseEntry& entry) {
  const std::string_view names = family.substr(kUsbPrefix.size());
  const std::size_t semicolon = names.find(';');
  entry.device = Trimmed(names.substr(0, semicolon));
  if (semicolon != std::string_view::npos) entry.bridge = Trimmed(names.substr(semicolon + 1));
}

// "-d TYPE", or nothing for a bridge without a pass-through.
std::optional<std::string> DeviceType(std::string_view preset) {
  preset = Trimmed(preset);
  if (preset.empty()) return std::string();
  if (!preset.starts_with(kDeviceTypeOption)) return std::nullopt;
  const std::string_view type = Trimmed(preset.substr(kDeviceTypeOption.size()));
  if (type.empty() || type.find_first_of(kBlank) != std::string_view::npos) return std::nullopt;
  return std::string(type);
}

// The form kept: the characters of hex IDs and of the few operators the
// database uses, a bounded number of repetitions, none of them after a
// group.
bool OfKeptForm(std::string_view pattern) {
  if (pattern.empty() || pattern.size() > kMaxPatternLength) return false;
  const auto kept = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
           kPatternOperators.find(c) != std::string_view::npos;
  };
  if (!std::all_of(pattern.begin(), pattern.end(), kept)) return false;
  std::size_t repetitions = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (kRepetitions.find(pattern[i]) == std::string_view::npos) continue;
    if (i == 0 || pattern[i - 1] == ')' ||
        kRepetitions.find(pattern[i - 1]) != std::string_view::npos) {
      return false;
    }
    if (++repetitions > kMaxRepetitions) return false;
  }
  return true;
}

std::optional<UsbDatabaseEntry> UsbEntryOf(const std::array<std::string, kEntryFields>& fields) {
  if (!std::string_view(fields[kFamilyField]).starts_with(kUsbPrefix)) return std::nullopt;
  auto ids = UsbPattern::Compile(fields[kIdsField]);
  auto type = DeviceType(fields[kPresetField]);
  if (!ids || !type) return std::nullopt;
  std::optional<UsbPattern> revisions;
  if (!fields[kRevisionsField].empty()) {
    revisions = UsbPattern::Compile(fields[kRevisionsField]);
    if (!revisions) return std::nullopt;
  }
  UsbDatabaseEntry entry{
      .deviceType = std::move(*type), .ids = std::move(*ids), .revisions = std::move(revisions)};
  ReadNames(fields[kFamilyField], entry);
  return entry;
}

}  // namespace

std::optional<UsbPattern> UsbPattern::Compile(std::string_view pattern) {
  if (!OfKeptForm(pattern)) return std::nullopt;
  try {
    return UsbPattern(
        std::regex(pattern.begin(), pattern.end(), std::regex::extended | std::regex::nosubs));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool UsbPattern::Matches(const std::string& text) const {
  try {
    return std::regex_match(text, regex_);
  } catch (const std::exception&) {
    return false;
  }
}

std::vector<UsbDatabaseEntry> ReadUsbEntries(std::string_view text) {
  std::vector<UsbDatabaseEntry> entries;
  if (text.size() > platform::kDriveDatabaseMaxBytes) return entries;
  EntryReader reader(text);
  std::array<std::string, kEntryFields> fields;
  while (entries.size() < kMaxUsbEntries && reader.Next(fields)) {
    if (auto entry = UsbEntryOf(fields)) entries.push_back(std::move(*entry));
  }
  return entries;
}

}  // namespace zentrova::usb
