// Skeletons loaded through a sprite-load request (sprite_add_ext of a
// ".json"): the texts read at once, the model read by a job worker, the
// sprite given it by the main thread's update and the image-loaded event
// posted; missing or damaged texts fail the request with the unreadable
// status (-4); a game ending while a load is under way leaves nothing behind
// (the sanitizer build's leak check runs over these cases).
#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Files/Animation/SkeletonModel.h"
#include "Files/Code/RValue.h"
#include "Files/Code/SharedString.h"
#include "Files/Graphics/TextureLoadManager.h"
#include "Files/IO/Linux/LoadSave.h"
#include "Files/IO/Linux/LoadSaveDirectories.h"
#include "Files/Networking/HttpRequest.h"
#include "Files/Networking/Networking.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_LoadAsync.h"
#include "Files/Sprite/Sprite_Table.h"
#include "Files/Support/Support_DSMap.h"
#include "Files/Support/Support_DSTables.h"
#include "Platform/JobManager.h"
#include "tests/unit/animation/SkelFixture.h"

namespace {

double SkelAsyncMapNumber(int32_t map, const char* key) {
    RValue k;
    RValue_InitString(&k, key);
    const DsMapNode* node = DS_GetMap(map) != nullptr ? DS_GetMap(map)->Find(&k) : nullptr;
    RValue_Free(&k);
    return node != nullptr && RValue_IsNumber(&node->value) ? node->value.real : -999;
}

// The statuses of the image-loaded events posted so far; the list is emptied.
std::vector<int> SkelAsyncStatuses() {
    std::vector<int> statuses;
    for (HTTP_REQ_CONTEXT* r = Http_RequestListHead(); r != nullptr; r = r->m_pNext) {
        int32_t map = -1;
        EXPECT_EQ(r->m_pProcess(r, r->m_pUserData, &map), 60);
        statuses.push_back(static_cast<int>(SkelAsyncMapNumber(map, "status")));
        DS_MapDestroy(map);
    }
    Http_Shutdown();
    return statuses;
}

class SkeletonAsyncLoad : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldDirectory = cwd;
        char pattern[] = "/tmp/qx-skel-async-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        ASSERT_TRUE(File_CreateDirectory((root + "/assets").c_str()));
        ASSERT_EQ(chdir(root.c_str()), 0);
        LoadSave_ForgetCachedPaths();
        SetDefaultAssetsDir();
        Http_Shutdown();
        Sprite_Resize(0);
        savedJobs = g_JobManager;
        savedTextures = g_TextureLoadManager;
        Start();
    }
    void TearDown() override {
        End();
        g_JobManager = savedJobs;
        g_TextureLoadManager = savedTextures;
        Sprite_Resize(0);
        Http_Shutdown();
        LoadSave_ForgetCachedPaths();
        ASSERT_EQ(chdir(oldDirectory.c_str()), 0);
        File_RemoveDirectory(root.c_str());
    }
    // The bundle path of a new directory holding the named files.
    std::string Bundle(const std::vector<std::pair<std::string, std::string>>& files) {
        const std::string dir = "case" + std::to_string(cases++);
        EXPECT_TRUE(File_CreateDirectory((root + "/assets/" + dir).c_str()));
        for (const auto& [name, text] : files) std::ofstream(root + "/assets/" + dir + "/" + name, std::ios::binary) << text;
        return dir + "/";
    }
    void Start() {
        g_JobManager = new JobManager();
        g_JobManager->Init();
        g_TextureLoadManager = new TextureLoadManager();
        g_TextureLoadManager->Init();
    }
    // The game ending: the job system goes first (its workers joined), then
    // the texture load manager with every request still queued.
    void End() {
        delete g_JobManager;
        g_JobManager = nullptr;
        delete g_TextureLoadManager;
        g_TextureLoadManager = nullptr;
    }
    // The main thread's updates until no request is left (bounded).
    void Settle() {
        for (int i = 0; i < 5000 && g_TextureLoadManager->QueuedSpriteRequests() > 0; ++i) {
            g_TextureLoadManager->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(g_TextureLoadManager->QueuedSpriteRequests(), 0);
    }
    std::string oldDirectory, root;
    int cases = 0;
    JobManager* savedJobs = nullptr;
    TextureLoadManager* savedTextures = nullptr;
};

TEST_F(SkeletonAsyncLoad, TheWorkersModelReachesTheSpriteOrTheLoadFails) {
    const std::string atlas = SkelReadText(SkelFixturePath() + ".atlas");
    const std::string json = SkelReadText(SkelFixturePath() + ".json");
    std::string renamed = atlas;
    ASSERT_NE(renamed.find("\ntorso"), std::string::npos);
    renamed.replace(renamed.find("\ntorso"), 6, "\nchest");
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        int status;
    };
    const Case cases[] = {
        {"atlas and JSON", {{"man.atlas", atlas}, {"man.json", json}}, 0},
        {"no atlas", {{"man.json", json}}, -4},
        {"empty atlas", {{"man.atlas", ""}, {"man.json", json}}, -4},
        {"truncated JSON", {{"man.atlas", atlas}, {"man.json", json.substr(0, json.size() / 2)}}, -4},
        {"JSON naming a region the atlas lacks", {{"man.atlas", renamed}, {"man.json", json}}, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t index = Sprite_AddExt((Bundle(c.files) + "man.json").c_str(), 0, 0, 0, false);
        ASSERT_GE(index, 0);
        Settle();
        EXPECT_EQ(SkelAsyncStatuses(), std::vector<int>{c.status});
        const CSprite* sprite = Sprite_Get(index);
        ASSERT_NE(sprite, nullptr);
        if (c.status == 0) {
            EXPECT_EQ(sprite->kind, SPRITE_SKELETON);
            EXPECT_EQ(sprite->frameCount, INT32_MAX);
            ASSERT_NE(sprite->skeletonModel, nullptr);
            ASSERT_TRUE(sprite->skeletonModel->IsValid());
            // The fixture's three bones and one atlas page.
            EXPECT_EQ(sprite->skeletonModel->skeletonData->bones.size(), 3u);
            EXPECT_EQ(sprite->skeletonModel->GetNumAtlasPages(), 1);
        } else {
            EXPECT_NE(sprite->kind, SPRITE_SKELETON);
            EXPECT_EQ(sprite->skeletonModel, nullptr);
        }
    }
}

// The game ends right after the loads were asked for, at whatever point the
// workers reached: each request's texts, model and pages go with it.
TEST_F(SkeletonAsyncLoad, AGameEndingMidLoadLeavesNothingBehind) {
    const std::string path = Bundle({{"man.atlas", SkelReadText(SkelFixturePath() + ".atlas")},
                                     {"man.json", SkelReadText(SkelFixturePath() + ".json")}}) +
                             "man.json";
    for (int round = 0; round < 20; ++round) {
        for (int k = 0; k < 3; ++k) EXPECT_GE(Sprite_AddExt(path.c_str(), 0, 0, 0, false), 0);
        if (round % 2 == 1) g_TextureLoadManager->Update();
        if (round % 4 == 3) std::this_thread::sleep_for(std::chrono::milliseconds(round % 8));
        End();
        Start();
        Sprite_Resize(0);
        Http_Shutdown();
    }
}

}  // namespace
