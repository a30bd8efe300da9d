#pragma once
// The player's record on the site: the game observer of the browser host. The record is kept by
// the page in its storage as the record text; a game counts as lost as soon as its first row is
// scored and is corrected when it ends, so that a tab closed mid-game leaves a loss behind and
// nothing has to be written while the page goes away. The page is also told each scored row
// (the on-screen keys' marks), a new game (the marks cleared) and a finished game's result to
// share with its challenge code. Each count starts from the record as the page keeps it then,
// so that games played at once in two tabs both count.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/ports.h"
#include "platform/record/player_record.h"
#include "platform/record/record_keeper.h"

namespace kalbosh {

class WebRecord final : public GameObserver {
 public:
  WebRecord();                           // reads what the page keeps
  WebRecord(const WebRecord&) = delete;  // its keeper tells this object of each game
  WebRecord& operator=(const WebRecord&) = delete;

  void gameStarted(std::uint32_t state, bool preset) override;
  void rowScored(int row, std::string_view guess, const RowMarks& marks) override;
  void gameWon(int guesses) override;
  void gameLost() override;

 private:
  PlayerRecord current();  // the record as the page keeps it now
  void keep(const PlayerRecord& record);
  void finished(const PlayedGame& game);

  bool untouched_ = false;  // the kept entry is not ours to read or write over: the visit counts alone
  PlayerRecord visit_;      // the record kept last by this run
  PlayerRecord before_;     // the record as kept before the game in play counted as lost
  std::optional<std::string> leftKept_;  // the record text kept with it counted as lost
  RecordKeeper keeper_;
};

// The state of the address's ?challenge=CODE for the first game, if it is one of ours; a code
// that is not one gets one line on the page.
std::optional<std::uint32_t> pageChallenge();

}  // namespace kalbosh
