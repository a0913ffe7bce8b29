#pragma once

// The phone's impact feedback. The desktop has no motor, so its implementation does nothing;
// tests count the impacts.

class Haptics
{
public:
    enum class Style { Light, Medium, Heavy };

    virtual ~Haptics() = default;
    virtual void impact(Style style) = 0;
};

// This desktop's haptics: no motor to drive.
class SilentHaptics final : public Haptics
{
public:
    void impact(Style) override {}
};
