#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "platform/media/audio_format.h"

// The seam between the media room and the media module (libparlance_media.so), the one part of
// the platform built on Qt Multimedia, loaded the first time a sound is played, the microphone
// records, a compressed clip is decoded or the camera is asked for. Classes with virtual
// functions only: the module and the program share no symbol. Every call and every event is on
// the main thread; nothing is reported from inside the call that starts it, nor after the object
// reporting it has been deleted.

namespace platform {

// A stream of sound being played. Deleting it stops it at once.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    // How many bytes write() takes now without blocking.
    virtual qint64 bytesFree() const = 0;
    // Queues up to `size` bytes; returns how many were taken (0 or less: none).
    virtual qint64 write(const char* data, qint64 size) = 0;
};

class AudioSourceEvents {
public:
    virtual void audioSourceReadable() = 0;  // readAll() has samples

protected:
    ~AudioSourceEvents() = default;
};

// The microphone while it records. Deleting it stops it.
class AudioSource {
public:
    virtual ~AudioSource() = default;
    // The format the microphone delivers: 16 kHz mono when it offers that, else its own rate and
    // channels, always 16-bit.
    virtual AudioFormat format() const = 0;
    virtual QByteArray readAll() = 0;
};

class AudioDecodingEvents {
public:
    // A piece of the decoded sound, 16-bit.
    virtual void decodedSamples(const QByteArray& pcm, const AudioFormat& format) = 0;
    virtual void decodingFinished() = 0;
    virtual void decodingFailed(const QString& why) = 0;  // `why` may be empty

protected:
    ~AudioDecodingEvents() = default;
};

// A compressed clip being decoded. Deleting it stops it: no event follows.
class AudioDecoding {
public:
    virtual ~AudioDecoding() = default;
};

class CameraEvents {
public:
    virtual void cameraPreviewFrame(const QImage& frame) = 0;
    // The still picture asked for by capture(); a null image when it failed.
    virtual void cameraCaptured(const QImage& picture) = 0;
    // A line for the console about what went wrong.
    virtual void cameraMessage(const QString& message) = 0;

protected:
    ~CameraEvents() = default;
};

// The system's default camera, started, with its preview and still capture. Deleting it stops it.
class CameraDevice {
public:
    virtual ~CameraDevice() = default;
    // Takes a still picture; false when the camera is not ready to take one.
    virtual bool capture() = 0;
};

// The media module's interface.
class MediaBackend {
public:
    // The default audio output opened for `format`; null when there is none or it will not open.
    virtual AudioSink* openAudioSink(const AudioFormat& format) = 0;
    virtual bool hasMicrophone() = 0;
    // The default microphone, recording; null when it cannot be opened.
    virtual AudioSource* startMicrophone(AudioSourceEvents* events) = 0;
    // Starts decoding `clip` (a format the desktop's media framework decodes, such as MP3); it
    // ends in exactly one of decodingFinished or decodingFailed.
    virtual AudioDecoding* startDecoding(const QByteArray& clip, AudioDecodingEvents* events) = 0;
    virtual bool hasCamera() = 0;
    virtual CameraDevice* startCamera(CameraEvents* events) = 0;

protected:
    ~MediaBackend() = default;
};

// The module's one export: its interface when it was built for `interfaceVersion`, else null.
constexpr int kMediaBackendVersion = 1;
constexpr char kMediaModuleName[] = "parlance_media";
constexpr char kMediaModuleEntry[] = "parlance_media_backend";
using MediaBackendEntry = MediaBackend* (*)(int interfaceVersion);

// The loaded module's interface, loading it on the first call; null when it cannot be loaded
// (the console has said why). Defined in the media room, not in the module.
MediaBackend* mediaBackend();

}  // namespace platform
