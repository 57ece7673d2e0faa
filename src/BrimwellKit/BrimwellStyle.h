#pragma once
// How a presenter draws: around a camera housing (notch), as a floating panel
// with rounded corners, or decided per screen (automatic).

class BrimwellStyle {
public:
    enum class Kind { Notch, Floating, Auto };

    BrimwellStyle() : BrimwellStyle(Kind::Auto, 0, 0) {}

    static BrimwellStyle notch(double topCornerRadius = 15, double bottomCornerRadius = 20)
    {
        return BrimwellStyle(Kind::Notch, topCornerRadius, bottomCornerRadius);
    }
    static BrimwellStyle floating(double cornerRadius = 20) { return BrimwellStyle(Kind::Floating, cornerRadius, 0); }
    static BrimwellStyle automatic() { return BrimwellStyle(Kind::Auto, 0, 0); }

    Kind kind() const { return m_kind; }
    bool isNotch() const { return m_kind == Kind::Notch; }
    bool isFloating() const { return m_kind == Kind::Floating; }
    bool isAuto() const { return m_kind == Kind::Auto; }
    // Notch radii (only for a notch style).
    double topCornerRadius() const { return m_kind == Kind::Notch ? m_a : 0; }
    double bottomCornerRadius() const { return m_kind == Kind::Notch ? m_b : 0; }
    // Corner radius (only for a floating style).
    double cornerRadius() const { return m_kind == Kind::Floating ? m_a : 0; }

    // The style used on a screen: notch and floating stay as they are; automatic
    // becomes notch(15, 20) on a screen with a housing and floating(20) elsewhere.
    BrimwellStyle resolved(bool screenHasNotch) const;

    friend bool operator==(const BrimwellStyle& l, const BrimwellStyle& r)
    {
        return l.m_kind == r.m_kind && l.m_a == r.m_a && l.m_b == r.m_b;
    }

private:
    BrimwellStyle(Kind kind, double a, double b) : m_kind(kind), m_a(a), m_b(b) {}
    Kind m_kind;
    double m_a;
    double m_b;
};
