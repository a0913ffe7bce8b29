#pragma once

// The audio session a phone arbitrates between apps before recording. The desktop has no such
// arbiter, so this base class is the desktop layer itself and does nothing; a failure would be
// reported by throwing, and callers carry on regardless.
class AudioSession
{
public:
    enum class Category { Record };
    enum class Mode { Measurement };
    // Option values as the phone numbers them.
    enum class CategoryOption { DuckOthers = 2 };
    enum class ActivationOption { NotifyOthersOnDeactivation = 1 };

    virtual ~AudioSession() = default;

    virtual void setCategory(Category, Mode, CategoryOption) { }
    virtual void setActive(bool, ActivationOption) { }
};
