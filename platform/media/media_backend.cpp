#include "platform/media/media_backend.h"

#include "platform/core/console.h"
#include "platform/core/shared_module.h"

namespace platform {

// The module is loaded once per process and its answer cached, null included, so a failed load or
// refused version is never retried; only a refused version is logged here.
MediaBackend* mediaBackend()
{
    static SharedModule module(QString::fromLatin1(kMediaModuleName), kMediaModuleEntry);
    static MediaBackend* const loaded = []() -> MediaBackend* {
        const auto entry = reinterpret_cast<MediaBackendEntry>(module.entry());
        MediaBackend* backend = entry ? entry(kMediaBackendVersion) : nullptr;
        if (entry && !backend)
            CONSOLE << "The module" << module.loadedFrom()
                    << "was built for another version of the app: no camera, microphone or sound";
        return backend;
    }();
    return loaded;
}

}  // namespace platform
