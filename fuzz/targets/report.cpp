// Report composition with arbitrary table texts and arbitrary answers of
// the web service: links, the "Tools" insertion, the fallbacks.

#include "ui/report.h"

#include "byte_stream.h"
#include "fuzzed_platform.h"
#include "platform/storage_descriptor.h"
#include "targets.h"
#include "ui/app_state.h"
#include "ui/screen_record.h"

namespace zentrova::fuzz {

namespace {

// Every request gets an answer from the input, or fails.
class FuzzedWeb final : public platform::Web {
 public:
  explicit FuzzedWeb(ByteStream& in) : in_(in) {}
  platform::HttpResult HttpGet(const std::string&, const platform::HttpTimeouts&) override {
    if (in_.Byte() % 5 == 0) return {false, {}, "refused"};
    return {true, in_.Text(4096), {}};
  }

 private:
  ByteStream& in_;
};

void FillRow(core::Row& row, char letter, ByteStream& in) {
  row[core::DriveLetter] = std::string(1, letter);
  for (std::size_t f = 1; f < core::kFieldCount; ++f) {
    if (in.Bool()) row[f] = in.Text(80);
  }
}

}  // namespace

int FuzzReport(const std::uint8_t* data, std::size_t size) {
  ByteStream in(data, size);
  FuzzedPlatform machine(nullptr, 0, platform::storage_descriptor::kBusUsb);
  FuzzedWeb web(in);
  ui::AppState state;
  ui::ScreenRecord screen;
  const ui::Services s{state, machine, web, screen};
  FillRow(state.core.table.row('E'), 'E', in);
  FillRow(state.core.table.row('C'), 'C', in);
  ui::ShowDriveReport(s, "E", in.Bool() ? "ADD" : "");
  ui::ShowDriveReport(s, "C", "");
  ui::ShowDriveReport(s, "E", "");
  return 0;
}

}  // namespace zentrova::fuzz
