#pragma once
// The process-wide state: everything the system keeps for the life of the
// process, in one object. The application owns one; each test makes its
// own, so two tests never share state.

#include "ata/ata_state.h"
#include "core/core_state.h"
#include "net/net_state.h"
#include "nvme/nvme_drive.h"
#include "probes/program_images.h"
#include "ui/ui_state.h"
#include "usb/usb_state.h"

namespace zentrova::ui {

struct AppState {
  core::CoreState core;
  ata::AtaState ata;
  usb::UsbState usb;
  net::NetState net;
  nvme::NvmeState nvme;
  // The controller program images the user supplied (--images).
  probes::ImageSet images;
  UiState ui;
};

}  // namespace zentrova::ui
