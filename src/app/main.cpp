#include <iostream>

#include "app/run.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return zentrova::app::RunZentrova(args, std::cout, std::cerr);
}
