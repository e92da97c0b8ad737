// The single-instance bases, the back stack, pools and the small records.
#include <gtest/gtest.h>

#include "core/BackManager.h"
#include "core/ListContainer.h"
#include "core/MinMax.h"
#include "core/ObjectPooler.h"
#include "core/Singleton.h"
#include "core/SliderLimit.h"
#include "engine/input/ScriptedInput.h"
#include "engine/object/Prefab.h"
#include "engine/object/SceneManager.h"
#include "support/EngineFixture.h"

using namespace Orvan;

namespace {

// Covers the back stack, the two kinds of single instance, the object pool and the small value
// records. BackManager is used through static calls that share one instance, made on first use and
// kept across scene loads, while an Instancer is found but not made and goes with its scene. The
// pool tests share one prefab and two parents, one for items in use and one for idle items. They
// compare the pool's list, its active count and the items' parents, which have to change together.
struct SceneCtl : Common::Instancer<SceneCtl> {};

class CoreTest : public EngineFixture {};

TEST_F(CoreTest, BackManagerIsCreatedOnFirstUseAndSurvivesSceneLoads) {
    SceneManager::RegisterScene("CoreA", [](Scene) {});
    // HasInstance asks without creating, so it has to come before the first call that uses the
    // stack; RegisterBack makes the instance.
    EXPECT_FALSE(BackManager::HasInstance());
    BackManager::RegisterBack([] {});
    ASSERT_TRUE(BackManager::HasInstance());
    EXPECT_TRUE(Logged("A New Instance of [Orvan.BackManager] Created."));
    EXPECT_EQ(BackManager::Instance()->gameObject()->name(), "[BackManager]");
    SceneManager::LoadScene("CoreA");
    Step();
    EXPECT_TRUE(BackManager::HasInstance());
    EXPECT_EQ(BackManager::Instance()->backCalls.size(), 1u);  // the stack survives without Init
    // A second one destroys itself and leaves the first in place.
    auto* first = BackManager::Instance();
    auto* extra = GameObject::Create("Extra")->AddComponent<BackManager>();
    // A raw pointer cannot tell that its object is gone, while a Ref tests false once the object
    // is destroyed.
    Ref<BackManager> extraRef(extra);
    Step();
    EXPECT_FALSE(extraRef);
    EXPECT_EQ(BackManager::Instance(), first);
}

TEST_F(CoreTest, PerformBackFollowsTheStackThenTheLastCall) {
    std::vector<std::string> calls;
    // Empty stack, last call enabled but unset: true and nothing else.
    EXPECT_TRUE(BackManager::PerformBack());
    BackManager::SetLastBackCall([&] { calls.push_back("quit?"); });
    BackManager::RegisterBack([&] { calls.push_back("close A"); });
    BackManager::RegisterBack([&] { calls.push_back("close B"); });
    // The entry registered last runs first: B, then A. The third call finds the stack empty and
    // falls through to the last call.
    EXPECT_TRUE(BackManager::PerformBack());
    EXPECT_TRUE(BackManager::PerformBack());
    EXPECT_TRUE(BackManager::PerformBack());
    EXPECT_EQ(calls, (std::vector<std::string>{"close B", "close A", "quit?"}));
    BackManager::LastBackCallEnabled = false;
    // With the stack empty and the last call switched off there is nothing left to do, and the
    // result says so.
    EXPECT_FALSE(BackManager::PerformBack());
    // The switch is static and does not belong to one instance, so it is put back for the tests
    // that follow.
    BackManager::LastBackCallEnabled = true;
}

TEST_F(CoreTest, RefusedBackNeverPopsAndCallsTheRefusal) {
    int refused = 0, closed = 0;
    BackManager::RegisterBack([&] { ++closed; });
    // Each refused attempt calls the refusal and leaves the entry where it is: two attempts give
    // two refusals and still one entry, which runs once going back is allowed again.
    BackManager::SetCanBack(false, [&] { ++refused; });
    EXPECT_FALSE(BackManager::PerformBack());
    EXPECT_FALSE(BackManager::PerformBack());
    EXPECT_EQ(refused, 2);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(BackManager::Instance()->backCalls.size(), 1u);
    BackManager::SetCanBack(true, nullptr);
    EXPECT_TRUE(BackManager::PerformBack());
    EXPECT_EQ(closed, 1);
}

TEST_F(CoreTest, TheBackKeyPerformsBackOncePerPress) {
    int closed = 0;
    BackManager::RegisterBack([&] { ++closed; });
    // With two entries on the stack, a press that fired again in the following frames would close
    // the second one too and show as 2.
    BackManager::RegisterBack([&] { ++closed; });
    Step();
    ScriptedInput::TapKey(KeyCode::Escape);
    Step(3);
    EXPECT_EQ(closed, 1);
}

TEST_F(CoreTest, InitClearsTheStackOnSingleLoadsOnly) {
    SceneManager::RegisterScene("CoreB", [](Scene) {});
    // After this call a single load empties the stack; without it, as in the first test, the
    // entries stay. An additive load keeps the current scene open and leaves them alone.
    BackManager::Init(nullptr, true, true);
    BackManager::RegisterBack([] {});
    SceneManager::LoadScene("CoreB", LoadSceneMode::Additive);
    Step();
    EXPECT_EQ(BackManager::Instance()->backCalls.size(), 1u);
    SceneManager::LoadScene("CoreB", LoadSceneMode::Single);
    Step();
    EXPECT_TRUE(BackManager::Instance()->backCalls.empty());
}

TEST_F(CoreTest, InstancerIsOnlyFoundAndGoesWithItsScene) {
    SceneManager::RegisterScene("CoreC", [](Scene) {});
    // Asking does not create one, unlike BackManager: the answer stays null until a component
    // exists in the scene.
    EXPECT_EQ(SceneCtl::Instance(), nullptr);
    auto* ctl = GameObject::Create("Ctl")->AddComponent<SceneCtl>();
    EXPECT_EQ(SceneCtl::Instance(), ctl);
    SceneManager::LoadScene("CoreC");
    Step();
    EXPECT_FALSE(SceneCtl::HasInstance());
    EXPECT_EQ(SceneCtl::Instance(), nullptr);
}

struct Item : PoolObjectBase {};

class PoolTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The builder has to put an Item on the object, because the pools here are typed on that
        // component and hand out Item pointers.
        prefab = Prefab::Register("Test/PoolItem", [] {
            auto* go = GameObject::Create("Item");
            go->AddComponent<Item>();
            return go;
        });
        parent = GameObject::Create("List")->transform();
        idle = GameObject::Create("Idle")->transform();
    }
    Prefab* prefab = nullptr;
    Transform* parent = nullptr;
    Transform* idle = nullptr;
};

TEST_F(PoolTest, NullTemplateIsRefused) {
    // A null template does not stop construction. The pool logs it, and a later request logs its
    // own message and returns null, so callers have to check the result.
    ObjectPooler<Item> pool(nullptr);
    EXPECT_TRUE(Logged("Pooled Object CAN NOT BE NULL!!"));
    EXPECT_EQ(pool.GetObject(), nullptr);
    EXPECT_TRUE(Logged("Pooled Object is invalid."));
}

TEST_F(PoolTest, PrePooledItemsAreIdleNamedByIdAndHandedOutInOrder) {
    // The three items are made here, before the first request, and wait inactive under the idle
    // parent.
    ObjectPooler<Item> pool(prefab, 3, parent, false, true, nullptr, idle);
    ASSERT_EQ(pool.PooledObjectsCount(), 3);
    for (Item* it : pool.PooledObjects) {
        EXPECT_FALSE(it->gameObject()->activeSelf());
        EXPECT_EQ(it->transform()->parent(), idle);
        EXPECT_GE(it->ObjectUniqueId, 1);
        // The upper bound is not itself a possible id. An item's object is named by its id in
        // decimal, so id 42 would be called "42".
        EXPECT_LT(it->ObjectUniqueId, 89897787);
        EXPECT_EQ(it->gameObject()->name(), std::to_string(it->ObjectUniqueId));
    }
    Item* a = pool.GetObject();
    EXPECT_EQ(a, pool.PooledObjects[0]);
    EXPECT_EQ(a->transform()->parent(), parent);
    EXPECT_TRUE(a->gameObject()->activeSelf());
    EXPECT_EQ(pool.ActiveCount(), 1);
    // Asking by id hands the item out as well: it becomes active and the count goes from 1 to 2,
    // although item 1 is passed over.
    EXPECT_EQ(pool.GetObjectById(pool.PooledObjects[2]->ObjectUniqueId), pool.PooledObjects[2]);
    EXPECT_EQ(pool.ActiveCount(), 2);
    pool.ResetAllPooledObjects();
    EXPECT_EQ(pool.ActiveCount(), 0);
    EXPECT_FALSE(pool.IsAnyActive());
    EXPECT_EQ(a->transform()->parent(), idle);
}

TEST_F(PoolTest, AFullPoolRecyclesTheOldestItem) {
    ObjectPooler<Item> pool(prefab, 0, parent);
    pool.MaxPooledObjects = 4;
    std::vector<Item*> got;
    for (int i = 0; i < 4; ++i) got.push_back(pool.GetObject());
    // Four requests filled the pool to its limit, so this one takes back the oldest item although
    // it is still in use. It moves to the end of the list, giving 1, 2, 3, 0, but becomes the
    // first child of its parent. Whoever still holds got[0] now shares it with the new user.
    Item* fifth = pool.GetObject();
    EXPECT_EQ(fifth, got[0]);
    EXPECT_EQ(pool.PooledObjects.back(), got[0]);
    EXPECT_EQ(pool.PooledObjectsCount(), 4);
    EXPECT_EQ(pool.ActiveCount(), 4);
    EXPECT_EQ(fifth->transform()->GetSiblingIndex(), 0);
    EXPECT_TRUE(fifth->gameObject()->activeSelf());
}

TEST_F(PoolTest, ResetRangeChecksItsBounds) {
    ObjectPooler<Item> pool(prefab, 0, parent, false, false, nullptr, idle);
    for (int i = 0; i < 3; ++i) pool.GetObject();
    // Four items are asked for when three exist. The whole call is refused instead of being cut
    // down to fit, so all three stay active.
    pool.ResetRange(0, pool.ActiveCount() + 1);
    EXPECT_TRUE(Logged("[ObjectPooler]::ResetRange : Index out of range."));
    EXPECT_EQ(pool.ActiveCount(), 3);
    EXPECT_EQ(pool.GetAllActive().size(), 3u);
    // The arguments are a start and a count: items 1 and 2 go idle, which leaves 3 - 2 = 1 active.
    pool.ResetRange(1, 2);
    EXPECT_EQ(pool.ActiveCount(), 1);
    EXPECT_EQ(pool.GetAllActive(), (std::vector<Item*>{pool.PooledObjects[0]}));
    EXPECT_EQ(pool.PooledObjects[1]->transform()->parent(), idle);
    // A forced update gives the same number, so the running count had not drifted from the items.
    pool.ForceUpdateActiveCount();
    EXPECT_EQ(pool.ActiveCount(), 1);
}

TEST_F(PoolTest, AnItemDestroyedOutsideThePoolIsSkipped) {
    ObjectPooler<Item> pool(prefab, 2, parent, false, false, nullptr, idle);
    Item* kept = pool.PooledObjects[1];
    Object::Destroy(pool.PooledObjects[0]->gameObject());
    Step();
    // The slot stays in the list and reads as null, so the other indexes do not shift. Code that
    // walks the list has to allow for such gaps.
    EXPECT_EQ(pool.PooledObjects[0], nullptr);
    EXPECT_EQ(pool.GetObject(), kept);
    EXPECT_EQ(pool.GetAllActive(), (std::vector<Item*>{kept}));
    EXPECT_EQ(pool.ActiveCount(), 1);
}

TEST_F(PoolTest, AFullPoolWhoseOldestItemWasDestroyedMakesANewOne) {
    ObjectPooler<Item> pool(prefab, 0, parent, false, false, nullptr, idle);
    pool.MaxPooledObjects = 2;
    Item* oldest = pool.GetObject();
    Item* second = pool.GetObject();
    Object::Destroy(oldest->gameObject());
    Step();
    // The oldest item is gone and cannot be reused. Its slot is dropped and a new item goes to the
    // end, so the list changes from (destroyed, second) to (second, fresh) and keeps its size of
    // 2. The second item is not taken from its user.
    Item* fresh = pool.GetObject();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, second);
    EXPECT_EQ(pool.PooledObjectsCount(), 2);
    EXPECT_EQ(pool.PooledObjects[0], second);
    EXPECT_EQ(pool.PooledObjects[1], fresh);
}

TEST_F(PoolTest, AnActiveItemAskedByIdIsCountedOnce) {
    ObjectPooler<Item> pool(prefab, 1, parent, false, true, nullptr, idle);
    Item* item = pool.PooledObjects[0];
    EXPECT_EQ(pool.GetObjectById(item->ObjectUniqueId), item);
    EXPECT_EQ(pool.GetObjectById(item->ObjectUniqueId), item);
    EXPECT_EQ(pool.ActiveCount(), 1);
    // Had the second request been counted again, this would ask for two items out of one and be
    // refused, leaving the item active.
    pool.ResetRange(0, pool.ActiveCount());
    EXPECT_FALSE(item->gameObject()->activeSelf());
    EXPECT_EQ(item->transform()->parent(), idle);
    EXPECT_EQ(pool.ActiveCount(), 0);
}

TEST(CoreRecords, MinMaxClampAndListContainerJson) {
    MinMax m{1.0f, 2.0f};
    EXPECT_EQ(m.ClampValue(2.001f), 2.0f);
    EXPECT_EQ(m.ClampValue(1.0f), 1.0f);
    EXPECT_EQ(m.ClampValue(0.5f), 1.0f);
    MinMax crossed{5.0f, 2.0f};
    // 3 breaks both bounds here, being above Max 2 and below Min 5. Getting 2 means the lower
    // bound is not applied afterwards.
    EXPECT_EQ(crossed.ClampValue(3.0f), 2.0f);  // above Max wins

    ListContainer<std::string> list;
    list.Add("a");
    list.Add("b");
    EXPECT_EQ(list.ToJson(), R"({"List":["a","b"]})");
    EXPECT_EQ(list.ToString(), list.ToJson());
    ListContainer<std::string> back(list.ToJson());
    EXPECT_EQ(back.Count(), 2);
    EXPECT_TRUE(back.Remove("a"));
    // Removing something that is not there is no error; it returns false and changes nothing.
    EXPECT_FALSE(back.Remove("zz"));
    EXPECT_EQ(back[0], "b");
    // JSON without a "List" key gives an empty list.
    EXPECT_TRUE(ListContainer<int>("{}").Count() == 0);

    SliderLimit lim(true, 0, 10);
    EXPECT_TRUE(lim.WholeNumbers);
    EXPECT_EQ(lim.Max, 10.0f);
}

}  // namespace
