#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include <QImage>
#include <QString>

namespace tesseract {
class TessBaseAPI;
}

// One Tesseract engine for printed lines, started once and kept warm between pictures.
//
// Recognition runs on whatever thread calls it (the main screen's operation queue); calls are
// serialised, so the engine is never used by two threads at once. Tesseract (with the image and
// network libraries it brings) is loaded when the engine first starts, not with the app.
class PhotoRecognizer final {
public:
    // What a recognition reports while it runs, on its own thread.
    struct Monitor {
        std::function<void(int percent)> progress;
        std::function<bool()> shouldCancel;
    };

    // `engineMode` 0, 1 or 2 asks for Tesseract's legacy, neural-net or combined engine; any
    // other value leaves Tesseract's default. The language data is looked up where Tesseract
    // looks by default (TESSDATA_PREFIX, else its installed folder).
    explicit PhotoRecognizer(QString language = QStringLiteral("eng"), int engineMode = 0);
    ~PhotoRecognizer();
    PhotoRecognizer(const PhotoRecognizer&) = delete;
    PhotoRecognizer& operator=(const PhotoRecognizer&) = delete;

    // Starts the engine unless it runs already. An engine mode the installed data cannot serve
    // (the legacy engine needs data that neural-net-only packages lack) falls back to the
    // default engine, with one console line. False when no engine could start.
    bool start();
    bool isStarted() const;
    // The engine mode in use once started.
    int engineMode() const;

    // The text of one line of print in `image` (at its own depth: 8 bits grey, 24 or 32 bits
    // colour), UTF-8 as Tesseract returns it, untrimmed; nothing when the engine cannot start,
    // the image is null, or Tesseract returns no text.
    std::optional<QString> recognize(const QImage& image, const Monitor& monitor = {});

private:
    bool startLocked();

    const QString mLanguage;
    const int mAskedMode;
    int mMode = -1;
    bool mFailed = false;
    tesseract::TessBaseAPI* mApi = nullptr;  // owned
    mutable std::mutex mMutex;
};
