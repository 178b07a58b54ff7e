/*
 * Checks a fog record holds only its name: loading consumes exactly 4 bytes and restores that
 * name.
 */
#include "Render/Fog_Z.h"
#include "Support/SceneTestEnv.h"
#include "SceneWriters.h"

TEST(Fog_Z, PayloadIsItsNameAlone)
{
    SceneTestEnv env;
    PayloadWriter w;
    WriteFog(w, "Mist");
    Fog_ZHdl fog = env.New<Fog_ZHdl>("Fog", "Mist");
    EXPECT_EQ(SceneTestEnv::LoadInto(fog, w), size_t(4));
    EXPECT_EQ(fog->GetName(), Name_Z("Mist"));
}
