// A scratch folder holding a copy of the cottage model fixture, so that tests may write caches,
// touch times and damage files without ever changing the sources. Removed with the object.
#pragma once

#include <boost/filesystem.hpp>
#include <ctime>
#include <fstream>
#include <string>

class ModelFixtureFolder {
 public:
  ModelFixtureFolder() {
    namespace fs = boost::filesystem;
    folder = fs::temp_directory_path() / fs::unique_path("orvel-models-%%%%-%%%%-%%%%");
    fs::create_directories(folder);
    const fs::path source = fs::path(ORVEL_TEST_SOURCE_DIR) / "tests" / "fixtures" / "models";
    for (const char* name : {"cottage.obj", "cottage.mtl", "planks.png"})
      fs::copy_file(source / name, folder / name);
  }
  ~ModelFixtureFolder() {
    boost::system::error_code ec;
    boost::filesystem::remove_all(folder, ec);
  }

  // The model path (without extension) of a model named `name` in the folder.
  std::string model(const std::string& name = "cottage") const { return (folder / name).string(); }
  std::string file(const std::string& name) const { return (folder / name).string(); }

  void write(const std::string& name, const std::string& text) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out << text;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void setTime(const std::string& name, std::time_t t) const {
    boost::filesystem::last_write_time(file(name), t);
  }
  std::time_t time(const std::string& name) const { return boost::filesystem::last_write_time(file(name)); }
  bool exists(const std::string& name) const { return boost::filesystem::exists(file(name)); }
  // How many files of the folder have a name containing `part`.
  int count(const std::string& part) const {
    int n = 0;
    for (const auto& entry : boost::filesystem::directory_iterator(folder))
      if (entry.path().filename().string().find(part) != std::string::npos) ++n;
    return n;
  }
  void remove(const std::string& name) const { boost::filesystem::remove(file(name)); }

 private:
  boost::filesystem::path folder;
};
