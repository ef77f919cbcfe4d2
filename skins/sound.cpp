#include "skinset.h"

namespace skins {
namespace {

class SilentOutput : public SoundOutput {
public:
    void play(const QString&) override {}
};

} // namespace

std::unique_ptr<SoundOutput> MakeSystemSoundOutput() {
    return std::make_unique<SilentOutput>();
}

} // namespace skins
