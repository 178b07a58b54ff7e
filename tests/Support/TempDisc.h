// A scratch folder made the disc root (and write root) for one test; removed afterwards.
#pragma once
#include "HostDisc.h"
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class TempDisc {
public:
    TempDisc()
    {
        static std::atomic<int> counter{0};
        root_ = std::filesystem::temp_directory_path() /
                ("pommet_disc_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "disc");
        HostDiscSetRoot(Disc().c_str());
        HostDiscSetWriteRoot(nullptr);
    }
    ~TempDisc()
    {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    // The disc root; root_ itself also holds what lies outside it.
    std::filesystem::path Disc() const { return root_ / "disc"; }
    std::filesystem::path Outside() const { return root_; }

    // Writes bytes to a file below the disc root, making its folders.
    std::filesystem::path Put(const std::string& relative, const std::string& bytes) const
    {
        std::filesystem::path p = Disc() / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

    static std::string Slurp(const std::filesystem::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path root_;
};
