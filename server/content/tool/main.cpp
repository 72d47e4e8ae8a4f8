// quillora-content --out DIR [--seed N] [--items-per-category N]
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "server/content/content_generator.h"

// Runs the generator from the command line. Exit status 2 means the arguments were refused and
// comes with the usage text, 1 means that generating failed, and 0 goes with the summary on
// standard output; errors go to standard error.
int main(int argc, char** argv) {
  // Skips the program's name; the views point into argv, which outlives them.
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  server::content::ContentOptions options;
  std::string error;
  if (!server::content::ParseContentArguments(arguments, &options, &error)) {
    std::fprintf(stderr,
                 "quillora-content: %s\nusage: quillora-content --out DIR [--seed N] "
                 "[--items-per-category N]\n",
                 error.c_str());
    return 2;
  }
  server::content::ContentSummary summary;
  if (!server::content::GenerateContent(options, &summary, &error)) {
    std::fprintf(stderr, "quillora-content: %s\n", error.c_str());
    return 1;
  }
  std::printf("quillora-content: %zu items, %zu pictures, %zu bundles; catalogue %s\n",
              summary.items, summary.pictures, summary.bundles, summary.catalogue_path.c_str());
  return 0;
}
