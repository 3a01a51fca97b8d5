#pragma once

#include <QString>

namespace platform {

// The system pasteboard, over the desktop clipboard.
class Pasteboard final {
public:
    // The pasteboard shared by all apps. Needs the GUI application object.
    static Pasteboard& general();

    Pasteboard(const Pasteboard&) = delete;
    Pasteboard& operator=(const Pasteboard&) = delete;

    // Replaces the pasteboard's contents with `text`.
    void setString(const QString& text);
    // The pasteboard's text, or an empty text when it holds none.
    QString string() const;

private:
    Pasteboard() = default;
};

}  // namespace platform
