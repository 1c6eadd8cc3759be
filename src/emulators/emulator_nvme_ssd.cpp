// An NVMe drive on PCI Express: answers NVMe admin commands from its
// drive model (nvme_drive_model.h) and nothing else.

#include "emulators/nvme_drive_model.h"
#include "platform/nvme_admin.h"

namespace zentrova::emulators {
namespace {

class NvmeSsdEmulator final : public Responder {
 public:
  explicit NvmeSsdEmulator(Params& p) : drive_(p) {}

  std::optional<Answer> Respond(const Request& r) override {
    if (r.kind != CommandKind::kNvme || r.command.size() < platform::kSubmissionEntryBytes) {
      return std::nullopt;
    }
    return drive_.Admin(r.command);
  }

 private:
  NvmeDriveModel drive_;
};

}  // namespace

std::unique_ptr<Responder> MakeNvmeSsdEmulator(const nlohmann::ordered_json& params) {
  Params p(params);
  auto responder = std::make_unique<NvmeSsdEmulator>(p);
  p.Finish();
  return responder;
}

}  // namespace zentrova::emulators
