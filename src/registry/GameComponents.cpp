#include "registry/GameComponents.h"

#include "content/ComponentRegistry.h"
#include "game/CountItRoles.h"
#include "game/FindIt.h"
#include "game/FindItButton.h"
#include "game/FindItCheer.h"
#include "game/FindItFanfare.h"
#include "game/FindItName.h"
#include "game/FindItPrompt.h"
#include "game/FindItShown.h"
#include "game/FindItSpeaker.h"
#include "game/FindItStars.h"
#include "game/MatchItRoles.h"

namespace ll {

void registerGameComponents(ComponentRegistry& registry) {
    registry.addPlain<FindIt>(
        {operation<&FindIt::StartRound>("StartRound"), operation<&FindIt::StartMatch>("StartMatch"),
         operation<&FindIt::StartCount>("StartCount"), operation<&FindIt::RepeatQuestion>("RepeatQuestion"),
         operation<&FindIt::StopRound>("StopRound"),
         objectOperation<FindIt>("Answer", [](FindIt& game, Object& item) { game.Answer(item); }),
         objectOperation<FindIt>("CountObject", [](FindIt& game, Object& object) { game.CountObject(object); })});
    registry.addPlain<FindItButton>();
    registry.addPlain<FindItSpeaker>();
    registry.addPlain<FindItStars>();
    registry.addPlain<FindItFanfare>();
    registry.addPlain<FindItPrompt>();
    registry.addPlain<FindItCheer>();
    registry.addPlain<FindItName>();
    registry.addPlain<FindItShown>();
    registry.addPlain<MatchItButton>();
    registry.addPlain<MatchItPrompt>();
    registry.addPlain<MatchItCues>();
    registry.addPlain<CountItButton>();
    registry.addPlain<CountItGroups>();
    registry.addPlain<CountItVoices>();
    registry.addPlain<CountItQuestion>();
    registry.addPlain<CountItTotal>();
}

}  // namespace ll
