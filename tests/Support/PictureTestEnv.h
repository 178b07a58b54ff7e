// Test set-up of the picture screens: a console renderer that records the pictures it is
// asked to draw (and draws nothing), pictures loaded into the class manager from a big file
// written by the data kit, and a remote whose buttons a test holds.
#pragma once
#include "Support/RendererTestEnv.h"
#include "BigFileWriter.h"
#include "RenderWriters.h"
#include "Core/BigFile_Z.h"
#include "Core/ClassManager_Z.h"
#include "Services/InputPlatForm_Z.h"
#include <functional>
#include <string>
#include <vector>

struct PictureRenderer : RVLRenderer_Z {
    struct Shown { u32 picture; f32 fade; };
    void DrawImage(Bitmap_ZHdl& image, f32 fade) override
    {
        Bitmap_Z* b = image;
        shown.push_back({b ? b->GetName().m_ID : 0u, fade});
    }
    void BeginRender() override { ++begun; }
    void EndRender() override { ++ended; }
    void WaitEndFrame() override { ++waited; }
    std::vector<Shown> shown;
    int begun = 0, ended = 0, waited = 0;
};

// Holds a button while held(n) is true, n counting the UpdateInput calls so far.
struct HeldRemote : InputPlatForm_Z {
    void UpdateInput(f32) override { ++updates; }
    char IsButtonPressed(unsigned char code) override { return held && held(updates) && code == 2; }
    std::function<bool(int)> held;
    int updates = 0;
};

inline void LoadBigFile(ClassManager_Z& cm, const BigFileWriter& writer)
{
    std::vector<uint8_t> bytes = writer.Bytes();
    u32 blockSize = 0;
    ASSERT_TRUE(BigFile_Z::CheckHeader(bytes.data(), blockSize, nullptr));
    const s32 blocks = BigFile_Z::GetNbBlocks(s32(bytes.size() / 2048), blockSize);
    ASSERT_TRUE(cm.BeginLoadBigFile("PICTURES.DBR"));
    for (s32 i = 0; i < blocks; ++i) ASSERT_TRUE(cm.LoadBlock(bytes.data() + 2048 + size_t(i) * blockSize, blockSize));
    cm.EndLoadBigFile();
}

// Small plain pictures under the given record names.
inline void LoadPictures(ClassManager_Z& cm, const std::vector<std::string>& names)
{
    BigFileWriter writer(0x10000);
    for (const std::string& name : names) {
        PayloadWriter payload;
        WriteBitmap(payload, name, MakeBitmap(13, 8, 8, std::vector<RenderRgba>(64, RenderRgba{200, 10, 10, 255})));
        ASSERT_TRUE(writer.Add("Bitmap", name, payload));
    }
    LoadBigFile(cm, writer);
}
