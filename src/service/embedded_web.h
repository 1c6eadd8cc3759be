#pragma once
// The service in-process: a web client that answers the program's requests
// from the shipped knowledge without any network, and stores nothing. This
// is what the program uses when no site is given.

#include <memory>
#include <string>

#include "platform/platform.h"
#include "service/knowledge.h"
#include "service/service.h"

namespace zentrova::service {

class EmbeddedWeb : public platform::Web {
 public:
  // Loads the shipped knowledge (throws KnowledgeError if a data file
  // built into the program is broken).
  EmbeddedWeb();

  // Any "http://" address: its path and query go to the service in the
  // form they would have on the wire; the HTTP status is not a failure,
  // as with a real server. Other schemes fail.
  platform::HttpResult HttpGet(const std::string& url,
                               const platform::HttpTimeouts& timeouts) override;

 private:
  Knowledge knowledge_;
  Service service_;
};

}  // namespace zentrova::service
