#pragma once

// "Is that object still there?" for code that runs after a nested message loop (a message box, a
// modal window, a chooser) or from a callback, in which the player may have closed the window and
// deleted its object. The object keeps a Lifetime member; the code that must not touch it once it
// is gone keeps a LifeToken taken before, and asks it afterwards. Tokens are taken and asked on the
// object's thread; one may be carried through a worker in between (a result posted back).

#include <memory>

class LifeToken {
  public:
    // Of no object: never alive.
    LifeToken() = default;

    bool Alive() const { return !m_life.expired(); }

  private:
    friend class Lifetime;
    explicit LifeToken(std::weak_ptr<const char> life) : m_life(std::move(life)) {}

    std::weak_ptr<const char> m_life;
};

class Lifetime {
  public:
    Lifetime() = default;
    // A copy of the object is another object, with a life of its own; assigning one object to
    // another ends neither.
    Lifetime(const Lifetime&) : Lifetime() {}
    Lifetime& operator=(const Lifetime&) { return *this; }

    LifeToken Token() const { return LifeToken(m_life); }

  private:
    std::shared_ptr<const char> m_life = std::make_shared<char>('\0');
};
