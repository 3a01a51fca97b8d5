#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <memory>

class QLibrary;

namespace platform {

// A part of the platform built as a shared module of its own (the HTTP exchange over Qt Network,
// the camera, microphone and sound over Qt Multimedia), loaded the first time it is used: most
// starts need neither, and linked in, their libraries (PulseAudio, libsndfile, Kerberos and
// more) would be loaded and relocated at every start.
//
// A module exports one function, `entry`, that hands out its interface; the interface is made of
// classes with virtual functions only, declared in headers without code, so that the module and
// the program share no symbol. A module once loaded stays loaded.
class SharedModule {
public:
    // `name` is the module's base name ("parlance_network": libparlance_network.so).
    SharedModule(QString name, const char* entry);
    ~SharedModule();
    SharedModule(const SharedModule&) = delete;
    SharedModule& operator=(const SharedModule&) = delete;

    // The module's entry function, loaded on the first call from any thread; null when the
    // module cannot be loaded or lacks it, and when the first file found, or its folder, is not
    // the user's or root's alone (another owner, writable by group or others, or not a regular
    // file): code from there could have been planted by someone else. The first failure writes one
    // console line that names the module, the folders searched and the reason; later calls do not
    // try again.
    void* entry();
    // The file the module was loaded from; empty until it is.
    QString loadedFrom() const;
    QString name() const { return mName; }

    // Where modules are looked for, in order: the folder PARLANCE_MODULE_DIR names, and only it,
    // when set; else beside the executable, its ../lib/parlance, and the build tree's module
    // folder for a program that lives in that build tree.
    static QStringList searchFolders();
    // The same from its parts: `given` (the variable's value), the program's folder and the
    // build tree's module folder.
    static QStringList searchFolders(const QString& given, const QString& programFolder,
                                     const QString& buildModuleFolder);

private:
    QString mName;
    const char* mEntryName;
    mutable QMutex mMutex;
    bool mTried = false;
    void* mEntry = nullptr;
    std::unique_ptr<QLibrary> mLibrary;  // never unloaded: deleting a QLibrary does not unload it
};

}  // namespace platform
