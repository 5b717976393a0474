#pragma once

#include <filesystem>
#include <map>
#include <string>

// Peak memory with a large list shown, measured in a process of its own so that nothing the timed
// benchmarks allocated counts towards it.
namespace memoria {

// The figures of one measurement, by name: sizes in KiB, the file in bytes, the rows listed.
using Cifras = std::map<std::string, double>;

// The child's side (`bench_lista --memoria BASE`): starts the window on an empty database, then on a
// copy of `base`, shows the list, reloads it once, and prints "name value" lines. Needs a QApplication.
int medir(const std::filesystem::path& base);

// The parent's side: runs this same program in --memoria mode and reads back what it printed.
Cifras medir_aparte(const std::filesystem::path& base);

} // namespace memoria
