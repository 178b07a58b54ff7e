// The sample's hand cursor follows the scripted remote: the start script adds remote 0 and the
// state "Hand" (the model "SampleHand" of the object library "SampleCursors"); once player 1's
// cursor shows it (the test chooses it, as the game's screens will), the cursor stands at each scripted pointer position and the shown picture has its
// yellow plate there, and only there.
#include "Support/SampleProgram.h"
#include "InputWriters.h"
#include "System/SystemDatas_Z.h"
#include "Render/Node_Z.h"
#include "Services/CursorManager_Z.h"
#include "Services/InputPlatForm_Z.h"
#include "Host.h"
#include "HostGx.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class SampleCursor : public SampleProgramTest {
protected:
    // The shown picture's pixel (x, y) from the top left, as RGB.
    static std::vector<u8> ShownPixel(u32 x, u32 y)
    {
        std::vector<u8> rgb(640 * 540 * 3);
        u32 w = 0, h = 0;
        if (!VIHostCapture(rgb.data(), rgb.size(), &w, &h) || x >= w || y >= h) return {};
        const size_t at = (size_t(y) * w + x) * 3;
        return {rgb[at], rgb[at + 1], rgb[at + 2]};
    }
    // The plate's light yellow: neither the green ground nor the blue and white sky.
    static bool IsHandYellow(const std::vector<u8>& p)
    {
        return p.size() == 3 && p[0] > 200 && p[1] > 200 && p[2] < 160;
    }
};

} // namespace

TEST_F(SampleCursor, TheHandFollowsTheScriptedPointer)
{
    ASSERT_TRUE(StartSample());
    RunStartScript();
    CursorManager_Z* cursors = gData.m_pCursorManager;
    ASSERT_NE(cursors, nullptr);
    ASSERT_TRUE(gData.m_pSystemDatas->GetObjectByName(Name_Z("SampleHand")).IsValid());
    // "Hand", then the hub's "Default" (the same model): both 48 pixels wide.
    for (long p = 0; p < CursorManager_Z::NB_PLAYERS; ++p) {
        ASSERT_EQ(cursors->GetPointerData(p)->m_States.GetSize(), 2) << p;
        EXPECT_EQ(cursors->GetPointerData(p)->m_States[0].m_fSize, 48.0f);
        EXPECT_EQ(cursors->GetPointerData(p)->m_States[1].m_fSize, 48.0f);
    }

    // Remote 0 connects on the next frame; its pointer goes to the upper left, then lower right.
    const u32 now = VIHostGetFrameCount();
    InputScriptWriter_Z moves;
    moves.Connect(now + 1, 0).Pointer(now + 2, 0, -0.5f, -0.5f).Pointer(now + 20, 0, 0.5f, 0.25f);
    const std::string text = moves.Text();
    HostInputScript_Z script;
    std::string error;
    ASSERT_TRUE(HostInputParse(text.data(), text.size(), script, error)) << error;
    HostPadSetScript(script);
    // The start script added remote 0; choosing the look is the game's, not yet built.
    ASSERT_EQ(gData.m_pInput->GetPointerInputId(0), 0);
    cursors->ChangeState(Name_Z("Hand"), 0);
    EXPECT_TRUE(cursors->IsCursorState(Name_Z("Hand"), 0));

    ASSERT_EQ(cursors->GetVpWidth(), 640);
    ASSERT_EQ(cursors->GetVpHeight(), 480);
    struct Stop {
        u32 frame;
        f32 x, y;       // pixels from the screen's top left
    };
    for (const Stop& stop : {Stop{now + 10, 160.0f, 120.0f}, Stop{now + 30, 480.0f, 300.0f}}) {
        while (VIHostGetFrameCount() < stop.frame) Frame();
        const CursorManager_Z::PointerData& d = *cursors->GetPointerData(0);
        EXPECT_EQ(d.m_Position.x, stop.x - 320.0f) << stop.frame;
        EXPECT_EQ(d.m_Position.y, stop.y - 240.0f) << stop.frame;
        // The current state, "Hand" (the hub's start adds "Default" before it).
        ASSERT_GE(d.m_nCurrent, 0);
        Node_Z* hand = d.m_States[d.m_nCurrent].m_Node;
        ASSERT_NE(hand, nullptr);
        EXPECT_EQ(hand->GetFlags() & NODE_NOT_DRAWN, 0u) << stop.frame;
        // The plate is drawn at the pointer.
        const std::vector<u8> at = ShownPixel(u32(stop.x), u32(stop.y));
        ASSERT_EQ(at.size(), 3u);
        EXPECT_TRUE(IsHandYellow(at)) << stop.frame << ": " << int(at[0]) << " " << int(at[1]) << " " << int(at[2]);
        // Before the move, not yet where the pointer goes; after it, the sky and the scene
        // repaint where it was (the colour buffer is not cleared between frames).
        const std::vector<u8> other = stop.x < 320.0f ? ShownPixel(480, 300) : ShownPixel(160, 120);
        ASSERT_EQ(other.size(), 3u);
        EXPECT_FALSE(IsHandYellow(other)) << stop.frame << ": " << int(other[0]) << " " << int(other[1]) << " " << int(other[2]);
    }
}
