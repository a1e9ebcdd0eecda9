/*
 * Checks that a token taken from a `Lifetime` member reports when the object holding that member
 * has ended. The tests take tokens, then end, copy, move or assign the object, and ask the tokens
 * again. Tokens are held outside the object, so they can be asked after it is gone.
 */
#include "LifeToken.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Stands for a window object: its life ends with it.
struct Window {
    Lifetime lifetime;
    int value = 0;
};

} // namespace

TEST(LifeToken, AliveUntilItsObjectGoesAndNeverForNoObject)
{
    auto window = std::make_unique<Window>();
    const LifeToken token = window->lifetime.Token();
    const LifeToken copy = token;
    EXPECT_TRUE(token.Alive());
    window.reset();
    EXPECT_FALSE(token.Alive());
    EXPECT_FALSE(copy.Alive());
    EXPECT_FALSE(LifeToken().Alive());
}

// `std::optional` lets each object end at a chosen moment while its variable remains. The token of
// `copy` is taken after the move out of it: a moved-from object still lives until its own
// `reset()`.
TEST(LifeToken, ACopiedObjectHasALifeOfItsOwn)
{
    std::optional<Window> original(std::in_place);
    const LifeToken ofOriginal = original->lifetime.Token();
    std::optional<Window> copy(*original);
    std::optional<Window> moved(std::move(*copy));
    const LifeToken ofCopy = copy->lifetime.Token();
    const LifeToken ofMoved = moved->lifetime.Token();

    original.reset();
    EXPECT_FALSE(ofOriginal.Alive());
    EXPECT_TRUE(ofCopy.Alive());
    EXPECT_TRUE(ofMoved.Alive());
    copy.reset();
    EXPECT_FALSE(ofCopy.Alive());
    EXPECT_TRUE(ofMoved.Alive());
}

TEST(LifeToken, AssigningAnObjectNeitherEndsNorSharesItsLife)
{
    Window target;
    const LifeToken ofTarget = target.lifetime.Token();
    {
        Window source;
        source.value = 7;
        // Assignment carries over the value 7 but not the life. A replaced life would fail the
        // check inside the block, a shared one the check after `source` has ended.
        target = source;
        EXPECT_EQ(7, target.value);
        EXPECT_TRUE(ofTarget.Alive());
    }
    EXPECT_TRUE(ofTarget.Alive());
}
