// The soak player: plays the real program, headless, through its screens for many missions,
// one program run (a session) after another from one fresh data folder, and checks from the
// outside after every session that the save still tells a consistent story. Shared by the long
// run (bench/soak_player.cpp) and the short CI run (tests/app/soak_test.cpp).
//
// Each session is a script written from the seed and from the save the previous session left:
// sometimes the main menu first (daily reward, store, settings, help, the exit question, then
// Play), then the hideout: the plate kiosk, the computer (black market, one piece at a time or
// all, the gear shop with the gear the board's mission lists, the mission board), then a
// mission: won by car (the blue and yellow houses by their own roads, the four up the main road
// with their tools: the crowbar on a chain, the lock-pick minigame at a locked gate, won or with
// picks broken and used up, gas on residents, approached until the Gas button is offered), or
// gone to without a tool's gear and refused, or lost on time, to a resident or to an alarm, or
// left through the pause panel; after a loss the failure panel's retry, bail or main menu; now
// and then the lock-pick minigame at the end (a rehearsal: it uses up no picks).
// Now and then a session watches a rewarded video on the failure panel, with the connectivity
// check answered by a site on loopback. Soft locks are checked as the script goes: every panel
// reached shows its way out, and a running level still pauses and resumes.
//
// While writing the script the player keeps its own account of the save (coins, level,
// bought missions, gear, loot, plate), changed only by what the screens show: prices read from
// the scene data and confirmed on screen with expect-text, rewards printed on the panels. The
// account is recorded after every script line (a can of gas or a broken pick comes off the
// line where the game uses it up). After the run the save must be exactly the
// account at the line the run reached (the end, or the line that failed), and after a SIGKILL
// exactly the account at some line: a kill may lose a purchase but never give one for free.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/program_child.h"
#include "bench/soak_content.h"
#include "game/state/save_data.h"
#include "game/state/save_load.h"

namespace soak {

struct Options {
  std::string program;      // the sablewick executable
  std::string folder;       // scratch folder: the data folder, scripts and logs go under it
  std::string content_dir;  // the content the program reads (and the player reads prices from)
  int missions = 20;
  unsigned seed = 1;
  int kills = 0;
  int ads_every = 25;  // about one session in this many watches a rewarded ad (0: none)
  std::function<void(const std::string&)> report;    // each invariant broken, as one line
  std::function<void(const std::string&)> progress;  // optional progress lines
};

struct Result {
  int missions = 0, sessions = 0, wins = 0, losses = 0, abandoned = 0, unfinished = 0, derailed = 0;
  int crashes = 0, invariant_failures = 0, ads_watched = 0;
  int kills = 0;
  std::vector<std::pair<std::string, std::string>> kill_outcomes;  // phase, what the save held
  long rss_kb_1 = 0, rss_kb_100 = 0, rss_kb_1000 = 0;
  // Growth is read between sessions of one shape only (the gameplay scene alone, no ads, run
  // to the end), since a session that also loads the menu peaks higher: the first and the last.
  long rss_kb_first_plain = 0, rss_kb_last_plain = 0;
  int rss_first_plain_mission = 0, rss_last_plain_mission = 0;
  // The same short start (the gameplay scene, half a second, quit) after mission 1 and every
  // 100 missions, on the data folder as the soak has grown it: memory by mission count alone.
  std::vector<std::pair<int, long>> probe_rss_kb;
  double seconds = 0;
  std::vector<std::string> failures;
  std::map<std::string, int> by_kind;  // missions ended, by how (win, time, resident, alarm, leave)
  std::map<int, int> wins_by_level;    // missions won, by level
  std::map<std::string, int> tools;    // tools used inside missions, and refusals
};

// The part of the save the player accounts for.
struct Account {
  bool exists = false;  // a save file was there
  bool first = true;    // the first-start coins not given yet
  int coins = 0, level = 1;
  std::array<bool, 11> tasks{};
  bool players = false;  // the gear list is set up
  std::array<bool, 5> gear_owned{};
  std::array<int, 5> gear_amount{};
  std::array<int, 21> stock{};
  std::string plate = "DMC-4583";
  bool got_car = false, quiet = false;
  bool daily_claimed = false;

  bool operator==(const Account&) const = default;
};

inline std::string Describe(const Account& a) {
  std::string s =
      "coins " + std::to_string(a.coins) + ", level " + std::to_string(a.level) + ", missions bought ";
  for (bool t : a.tasks) s += t ? '1' : '0';
  s += ", gear ";
  for (size_t i = 0; i < 5; ++i) s += (a.gear_owned[i] ? "+" : "-") + std::to_string(a.gear_amount[i]);
  s += ", loot";
  for (int v : a.stock) s += " " + std::to_string(v);
  s += ", plate " + a.plate + (a.got_car ? " car" : " no car") + (a.first ? ", first start" : "");
  return s;
}

namespace detail {

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The save as the player sees it from outside: parsed with the game's own record and hash.
inline bool ReadSave(const std::string& path, Account* out, std::string* problem) {
  Account a;
  if (!std::filesystem::exists(path)) {
    *out = a;
    return true;
  }
  SaveData r;
  if (!r.OverwriteFromJson(ReadAll(path), problem)) return false;
  if (SaveLoad::HashGenerator(r.HashCopy().ToJson()) != r.hashOfSaveData) {
    *problem = "the hash does not match";
    return false;
  }
  a.exists = true;
  a.first = r.IsFirstTime;
  a.coins = r.Coins;
  a.level = r.Level;
  for (size_t i = 0; i < 11 && i < r.Tasks_Unlock.size(); ++i) a.tasks[i] = r.Tasks_Unlock[i];
  a.players = !r.Players.empty();
  for (size_t i = 0; i < 5 && i < r.Players.size(); ++i) {
    a.gear_owned[i] = !r.Players[i].Lock;
    a.gear_amount[i] = r.Players[i].Amount;
  }
  for (size_t i = 0; i < 21 && i < r.StealItemsAmount.size(); ++i) a.stock[i] = r.StealItemsAmount[i];
  a.plate = r.NoPlateTxt;
  a.got_car = r.GotCar;
  a.quiet = r.FootSoundMute;
  if (r.dailyRewardsData)
    for (const auto& d : r.dailyRewardsData->rewards) a.daily_claimed = a.daily_claimed || d.isClaimed;
  // Counts that can never be negative in a save the game wrote.
  if (a.coins < 0) *problem = "coins are negative";
  for (int v : a.stock)
    if (v < 0) *problem = "a loot count is negative";
  for (int v : a.gear_amount)
    if (v < 0) *problem = "a gear count is negative";
  if (a.level < 1) *problem = "the level is below 1";
  *out = a;
  return problem->empty();
}

// A tiny HTTP site on loopback that answers every request with 204: the connectivity check's
// site for sessions that watch advertisements.
class LoopbackSite {
 public:
  LoopbackSite() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0) return;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] {
      for (;;) {
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        char buf[4096];
        (void)::recv(c, buf, sizeof buf, 0);
        static const char kAnswer[] =
            "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        (void)::send(c, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL);
        ::close(c);
      }
    });
  }
  ~LoopbackSite() {
    if (fd_ >= 0) {
      ::shutdown(fd_, SHUT_RDWR);
      ::close(fd_);
    }
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace detail

// A session's script with the player's account after each of its lines. Lines written with
// Check are the soft-lock checks: a way out (a button) is there, or a running mission still
// answers; a failure there is an invariant broken, while a failure of the player's own
// navigation (a walk that missed) only ends the session early.
class Script {
 public:
  explicit Script(const Account& start) : account(start) {}
  Account account;  // as of the last line written
  // The picks the lock-pick minigame shows when opened without the mission's hand-over: its own
  // count, kept from one lock game to the next while the gameplay scene lives (3 when loaded).
  int lock_pins = 3;
  void Line(const std::string& text) { Push(text, false); }
  void Check(const std::string& text) { Push(text, true); }
  // A line after which the save holds a change: `change` applies it to the account.
  void Effect(const std::string& text, const std::function<void(Account&)>& change) {
    change(account);
    Push(text, false);
  }
  // Marks the start of a mission attempt and what it is (counted when the run passes it).
  void Mission(const std::string& kind) {
    missions.push_back({static_cast<int>(lines.size()), kind});
    outcomes.push_back(1 << 30);
  }
  // The line just written is a tool used (or refused) as `what`: counted when the run passes it.
  void Tool(const std::string& what) { tools.push_back({static_cast<int>(lines.size()) - 1, what}); }
  // The line just written confirms how the current mission attempt ended.
  void Outcome() {
    if (!outcomes.empty()) outcomes.back() = static_cast<int>(lines.size()) - 1;
  }

  std::string Text() const {
    std::string t;
    for (const std::string& l : lines) t += l + "\n";
    return t;
  }

  std::vector<std::string> lines;
  std::vector<Account> after;  // the account after line i (0-based)
  std::vector<bool> check;
  std::vector<std::pair<int, std::string>> missions;  // first line index and kind
  std::vector<int> outcomes;                          // per mission: its confirming line
  std::vector<std::pair<int, std::string>> tools;     // line index and the tool used there

 private:
  void Push(const std::string& text, bool is_check) {
    lines.push_back(text);
    after.push_back(account);
    check.push_back(is_check);
  }
};

namespace plan {

inline std::string Money(int v) { return std::to_string(v) + "$"; }

// Hold a key for `seconds` of game time.
inline void Hold(Script& s, const std::string& key, double seconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", seconds);
  s.Line("key " + key + " down");
  s.Line(std::string("wait ") + buf);
  s.Line("key " + key + " up");
}
inline void Tap(Script& s, const std::string& key) {
  s.Line("key " + key + " down");
  s.Line("frames 2");
  s.Line("key " + key + " up");
}
inline void WalkTo(Script& s, const std::string& target, double seconds) {
  s.Line("aim " + target);
  Hold(s, "W", seconds);
}

constexpr const char* kComputer = "/UI/Computer/Panel";
constexpr const char* kFrame = "/UI/Computer/Panel/Frame";

// From where the hideout starts (or the kiosk) to the desk, and the computer opened with E.
inline void OpenComputer(Script& s, bool from_kiosk) {
  if (from_kiosk) {
    WalkTo(s, "/Minimap/Nodes/Hideout", 2.5);
    WalkTo(s, "/Hideout/Computer", 3);
  } else {
    WalkTo(s, "/Hideout/Computer", 1.5);
  }
  s.Line("frames 10");
  s.Line("expect-active /UI/Hud/ComputerButton true");
  s.Line("key E down");
  s.Line("frames 2");
  // Opening the computer sets up the saved gear list.
  s.Effect("key E up", [](Account& a) {
    if (!a.players) {
      a.players = true;
      a.gear_owned.fill(false);
      a.gear_amount.fill(0);
    }
  });
  s.Check(std::string("expect-active ") + kFrame + "/Main true");
  s.Check(std::string("expect-active ") + kFrame + "/CloseButton true");
  s.Check(std::string("expect-text ") + kFrame + "/Main/Balance " + Money(s.account.coins));
}

inline void CloseComputer(Script& s) {
  s.Line(std::string("press ") + kFrame + "/CloseButton");
  s.Check(std::string("expect-active ") + kComputer + " false");
  // Escape in the frame after the computer closed is still the computer's (it closes it
  // first); a player's next key comes later than that.
  s.Line("frames 2");
}

// The black market: every kind in stock, sold one piece at a time or all at once.
inline void Market(Script& s, const Content& c, std::mt19937& rng, bool one_by_one = false) {
  // A line in the log where the sales begin, for a kill aimed at them (the operation only
  // warns about the missing object).
  s.Line("call /Debug MissionDebug.PlaceNear /SoakSales");
  s.Line(std::string("press ") + kFrame + "/Main/MarketEntry");
  s.Check(std::string("expect-active ") + kFrame + "/Market/BackButton true");
  const std::string d = std::string(kFrame) + "/Market/Detail";
  for (int k = 0; k < 21; ++k) {
    int n = s.account.stock[k];
    if (n <= 0) continue;
    const int price = c.loot_price[k];
    s.Line(std::string("press ") + kFrame + "/Market/Slots/Loot" + std::to_string(k));
    s.Check("expect-text " + d + "/Amount " + std::to_string(n) + " X");
    s.Check("expect-text " + d + "/Price " + Money(price));
    if (!one_by_one && std::uniform_int_distribution<int>(0, 1)(rng) == 0) {
      s.Effect("press " + d + "/SellAllButton", [k, n, price](Account& a) {
        a.coins += n * price;
        a.stock[k] -= n;
      });
    } else {
      const int sell = std::uniform_int_distribution<int>(1, n)(rng);
      for (int i = 0; i < sell; ++i) {
        s.Effect("press " + d + "/SellButton", [k, price](Account& a) {
          a.coins += price;
          a.stock[k] -= 1;
        });
        s.Check("expect-text " + d + "/Amount " + std::to_string(n - i - 1) + " X");
      }
      n -= sell;
    }
    s.Check(std::string("expect-text ") + kFrame + "/Market/Slots/Loot" + std::to_string(k) + "/Count " +
            std::to_string(s.account.stock[k]) + "X");
    if (s.account.stock[k] == 0) s.Check("expect-active " + d + "/SellButton false");
  }
  s.Line(std::string("press ") + kFrame + "/Market/BackButton");
  s.Check(std::string("expect-active ") + kFrame + "/Main true");
}

// The gear shop: look at a piece, buy it when the coins allow (or try and be refused).
inline void GearShop(Script& s, const Content& c, std::mt19937& rng, int want) {
  s.Line(std::string("press ") + kFrame + "/Main/GearEntry");
  s.Check(std::string("expect-active ") + kFrame + "/Gear/BackButton true");
  const std::string d = std::string(kFrame) + "/Gear/Detail";
  const int pieces = want >= 0 ? 1 : std::uniform_int_distribution<int>(1, 3)(rng);
  for (int p = 0; p < pieces; ++p) {
    const int g = want >= 0 ? want : std::uniform_int_distribution<int>(0, 4)(rng);
    const int price = c.gear_price[g];
    const bool counted = c.gear_counted[g];
    s.Line(std::string("press ") + kFrame + "/Gear/Slots/Slot" + std::to_string(g));
    if (!counted && s.account.gear_owned[g]) {
      s.Check("expect-active " + d + "/Acquired true");
      s.Check("expect-active " + d + "/BuyButton false");
      continue;
    }
    if (counted)
      s.Check("expect-text " + d + "/CountPanel/Amount " + std::to_string(s.account.gear_amount[g]));
    s.Check("expect-text " + d + "/Price " + Money(price));
    if (s.account.coins >= price) {
      s.Effect("press " + d + "/BuyButton", [g, price, counted](Account& a) {
        a.coins -= price;
        a.gear_owned[g] = true;
        if (counted) a.gear_amount[g] += 1;
        if (g == 4) a.quiet = true;
      });
      // The count shown is the saved one: what was carried in, plus this unit.
      if (counted)
        s.Check("expect-text " + d + "/CountPanel/Amount " + std::to_string(s.account.gear_amount[g]));
      else
        s.Check("expect-active " + d + "/Acquired true");
      s.Check("expect-text " + d + "/Notes Bought " + c.gear_name[g] +
              ". Balance: " + Money(s.account.coins));
    } else {
      // Too few coins: refused, nothing changes.
      s.Line("press " + d + "/BuyButton");
    }
  }
  s.Line(std::string("press ") + kFrame + "/Gear/BackButton");
  s.Check(std::string("expect-active ") + kFrame + "/Main true");
}

// The board: the current mission bought when the coins allow, then chosen. Returns the mission
// chosen, or 0.
inline int Board(Script& s, const Content& c, int m) {
  s.Line(std::string("press ") + kFrame + "/Main/MissionsEntry");
  s.Check(std::string("expect-active ") + kFrame + "/Board/BackButton true");
  const std::string e = std::string(kFrame) + "/Board/LevelsPanel/Mission" + std::to_string(m);
  int chosen = 0;
  // The entry lists the gear its mission needs, each owned (and with units left) or to buy.
  std::string needs = c.mission_needs[m - 1].empty() ? "No gear needed" : "Needs: ";
  for (size_t i = 0; i < c.mission_needs[m - 1].size(); ++i) {
    const int g = c.mission_needs[m - 1][i];
    const bool usable =
        g >= 0 && g < 5 && s.account.gear_owned[g] && (!c.gear_counted[g] || s.account.gear_amount[g] > 0);
    needs +=
        (i ? ", " : "") +
        (g >= 0 && g < static_cast<int>(c.gear_name.size()) ? c.gear_name[g] : "gear " + std::to_string(g)) +
        (usable ? " (owned)" : " (buy)");
  }
  s.Check("expect-text " + e + (s.account.tasks[m - 1] ? "/Info " : "/LockInfo ") + needs);
  if (!s.account.tasks[m - 1]) {
    const int price = c.mission_price[m - 1];
    s.Check("expect-active " + e + "/BuyButton true");
    s.Check("expect-text " + e + "/BuyButton/Price " + Money(price));
    if (s.account.coins >= price) {
      s.Effect("press " + e + "/BuyButton", [m, price](Account& a) {
        a.coins -= price;
        a.tasks[m - 1] = true;
      });
    } else {
      s.Line("press " + e + "/BuyButton");
    }
  }
  if (s.account.tasks[m - 1]) {
    s.Check("expect-active " + e + "/PlayButton true");
    s.Line("press " + e + "/PlayButton");
    chosen = m;
  }
  s.Line(std::string("press ") + kFrame + "/Board/BackButton");
  s.Check(std::string("expect-active ") + kFrame + "/Main true");
  return chosen;
}

// The plate kiosk outside; a plate bought when the coins allow.
inline void Kiosk(Script& s, const Content& c, int serial) {
  WalkTo(s, "/Minimap/Nodes/Hideout", 2.2);
  WalkTo(s, "/Hideout/PlateBooth/ShopZone", 2.5);
  s.Line("frames 10");
  s.Line("expect-active /UI/Hud/PlateShopButton true");
  Tap(s, "E");
  s.Check("expect-active /UI/PlatePanel/Box/CloseButton true");
  s.Check("expect-text /UI/PlatePanel/Box/Price A new plate costs " + Money(c.plate_price));
  char plate[16];
  std::snprintf(plate, sizeof plate, "SK-%04d", serial % 10000);
  s.Line(std::string("type /UI/PlatePanel/Box/Field ") + plate);
  const int price = c.plate_price;
  if (s.account.coins >= price) {
    const std::string p = plate;
    s.Effect("press /UI/PlatePanel/Box/BuyButton", [p, price](Account& a) {
      a.coins -= price;
      a.plate = p;
      a.got_car = true;
    });
    s.Line("wait 1.2");
    s.Check("expect-active /Car/BackTrigger true");
  } else {
    s.Line("press /UI/PlatePanel/Box/BuyButton");
    s.Line("frames 2");
    s.Check("expect-active /UI/PlatePanel/Box/CloseButton true");
    s.Line("press /UI/PlatePanel/Box/CloseButton");
  }
}

// The lock-pick minigame at the player, as a mission opens it at a gate: a pick forced in the
// wrong place snaps back, one is broken, and the lock is then won in its sweet spot.
inline void LockPick(Script& s, std::mt19937& rng) {
  s.Line("call /LockPickManager LockManager.SetRandomSeed 2026");
  s.Line("call /LockPickManager LockManager.OpenAt /Player");
  s.Check("expect-active /LockPickManager/Lock true");
  s.Check("expect-text /LockPick_Canvas/Top/Stats/Pins/Value " + std::to_string(s.lock_pins));
  if (std::uniform_int_distribution<int>(0, 1)(rng) == 0 && s.lock_pins > 1) {
    // Forced away from the sweet spot: the pick snaps back to the middle.
    Hold(s, "W", 3);
    s.Line("call /LockPickManager LockManager.BreakPin");
    s.Line("frames 2");
    s.lock_pins -= 1;
    s.Check("expect-text /LockPick_Canvas/Top/Stats/Pins/Value " + std::to_string(s.lock_pins));
    s.Line("wait 3.5");
  }
  s.Line("key A down");
  s.Line("frames 472");
  s.Line("key A up");
  Hold(s, "W", 3.4);
  s.Check("expect-text /LockPick_Canvas/End UNLOCKED!");
  s.lock_pins += 1;  // every win gives a pick more
  s.Line("frames 90");
  s.Check("expect-active /LockPickManager/Lock false");
}

}  // namespace plan

namespace plan {

// A level won with the items at `taken` picked (paths of the level's loot): they are credited
// (the first mission credits none while it is the newest) and the newest level advanced when it
// was the one won.
inline void Won(Account& a, const Content& c, int level, const std::vector<std::string>& taken) {
  if (a.level != 1)
    for (const auto& item : c.levels[level - 1].loot) {
      if (std::find(taken.begin(), taken.end(), item.first) == taken.end()) continue;
      if (item.second == 21)
        a.coins += 500;  // never placed in the shipped levels
      else if (item.second >= 0 && item.second < 21)
        a.stock[item.second] += 1;
    }
  if (level == a.level) a.level += 1;
}

// Out of the hideout to the car and in.
inline void ToCar(Script& s) {
  WalkTo(s, "/Minimap/Nodes/Hideout", 2.2);
  WalkTo(s, "/Car", 1.2);
  s.Line("frames 10");
  s.Line("expect-active /UI/Hud/CarDoorButton true");
  // The walk up bumps the car a little; the drive starts from where it is parked.
  s.Line("call #GameController GameController.SetCarOnHousePosition");
  s.Line("frames 2");
  Tap(s, "G");
  s.Line("expect-active /UI/Drive true");
}

// Walks up to house `h`'s front door and opens it with the use button.
inline void OpenHouseDoor(Script& s, const std::string& h) {
  WalkTo(s, h + "/DoorHinge/Door", 1.5);
  s.Line("aim " + h + "/DoorHinge/Door");
  s.Line("frames 5");
  s.Line("expect-active /UI/Hud/Tools/DoorButton true");
  s.Line("press /UI/Hud/Tools/DoorButton");
  s.Line("wait 1.2");
}

// Out of the car and on foot to the level's place in the street before the house (a drive
// of fixed key timings ends anywhere from beside it to the hideout's corner; a player steers
// the rest of the way, looking again every few steps), the next goal then live; through the
// gate and the front door by aiming at them and opening them with the Door button.
inline void GateAndDoor(Script& s, int level, int house, const std::string& next_goal) {
  const std::string h = "/World/Houses/House" + std::to_string(house);
  const std::string place = "/Levels/L" + std::to_string(level) + "/DriveTo";
  s.Line("press /UI/Drive/GetOutButton");
  s.Line("expect-active /Player true");
  for (int i = 0; i < 72; ++i) WalkTo(s, place, 0.3);
  for (int i = 0; i < 3; ++i) WalkTo(s, place, 0.1);
  s.Line("expect-active " + next_goal + " true");
  // Straight at the closed gate from the street: the walk ends against it.
  WalkTo(s, h + "/Gate/GateBody", 1.0);
  s.Line("aim " + h + "/Gate/GateBody");
  s.Line("frames 5");
  s.Line("expect-active /UI/Hud/Tools/DoorButton true");
  s.Line("press /UI/Hud/Tools/DoorButton");
  s.Line("wait 1.4");
  OpenHouseDoor(s, h);
}

// Aims at a loot item within reach and picks it up; its path joins `taken`.
inline void TakeItem(Script& s, const std::string& item, std::vector<std::string>& taken) {
  s.Line("aim " + item);
  s.Line("frames 5");
  s.Line("expect-active /UI/Hud/Tools/PickItemButton true");
  s.Line("press /UI/Hud/Tools/PickItemButton");
  s.Line("expect-active " + item + " false");
  taken.push_back(item);
}

inline void TakeItems(Script& s, const Content& c, int level, double step, std::vector<std::string>& taken) {
  for (const auto& item : c.levels[level - 1].loot) {
    s.Line("aim " + item.first);
    if (step > 0) Hold(s, "W", step);
    TakeItem(s, item.first, taken);
  }
}

// Gear `g` can be used now: owned, and for counted gear a unit left.
inline bool Usable(const Account& a, const Content& c, int g) {
  return g >= 0 && g < 5 && a.gear_owned[g] && (!c.gear_counted[g] || a.gear_amount[g] > 0);
}

// The lock-pick minigame at a locked gate, opened with the Lock-pick button and played with the
// picks the player carries. The lock's random generator is set first (as a replay does), so the
// player knows the easy sweet spot: the pick swung 47 degrees left, then pressure held. `how`:
// "win" straight away, "break" one pick broken first (one fewer in the save) and then the win,
// "out" every pick broken, which ends the game as lost; the gate is open either way.
inline void PickLock(Script& s, const std::string& gate, const std::string& how) {
  const int picks = s.account.gear_amount[3];
  s.Check("expect-active /UI/Hud/Tools/LockPickButton/Needs false");
  s.Line("call /LockPickManager LockManager.SetRandomSeed 2026");
  s.Line("press /UI/Hud/Tools/LockPickButton");
  s.Line("frames 2");
  s.Check("expect-active /LockPickManager/Lock true");
  s.Check("expect-text /LockPick_Canvas/Top/Stats/Pins/Value " + std::to_string(picks));
  s.lock_pins = picks;
  auto break_one = [&s]() {
    s.lock_pins -= 1;
    s.Effect("call /LockPickManager LockManager.BreakPin", [](Account& a) { a.gear_amount[3] -= 1; });
    s.Tool("pick broken");
    s.Line("frames 2");
    // The last one ends the game out of picks, which shows the count started again at 3.
    const int left = s.account.gear_amount[3];
    s.Check("expect-text /LockPick_Canvas/Top/Stats/Pins/Value " + std::to_string(left > 0 ? left : 3));
  };
  if (how == "out") {
    for (int i = 0; i < picks; ++i) {
      break_one();
      if (i + 1 < picks) s.Line("wait 3.5");
    }
    // Out of picks: the lock game ends lost and hands the player back, the gate open anyway.
    s.Line("wait 1.5");
    s.Tool("lock lost, out of picks");
    s.lock_pins = 3;  // an out-of-picks ending starts the count again
  } else {
    if (how == "break" && picks > 1) {
      // Forced away from the sweet spot first: the lock only squeaks and the pick snaps back.
      Hold(s, "W", 3);
      break_one();
      s.Line("wait 3.5");
    }
    s.Line("key A down");
    s.Line("frames 472");
    s.Line("key A up");
    // Pressure held in the sweet spot opens the lock well inside the bonus time: the bonus pick
    // reaches the save with the win.
    s.Line("key W down");
    s.Effect("wait 3.40", [](Account& a) { a.gear_amount[3] += 1; });
    s.Line("key W up");
    s.Check("expect-text /LockPick_Canvas/End UNLOCKED!");
    s.Tool("lock picked");
    s.lock_pins += 1;
    s.Line("frames 90");
  }
  s.Check("expect-active /LockPickManager/Lock false");
  s.Check("expect-active /UI/Hud true");
  s.Line("aim " + gate);
  s.Line("frames 5");
  s.Line("expect-active /UI/Hud/Tools/DoorButton true");
}

// Sleeping gas on a resident: walked up to, looking again every few steps, until the Gas button
// is offered (wherever its reach is), then used; the can is used up when the gas takes effect.
inline void GasResident(Script& s, const std::string& resident) {
  for (int i = 0; i < 4; ++i) WalkTo(s, resident, 0.1);
  s.Line("aim " + resident);
  s.Line("key W down");
  s.Line("wait-active /UI/Hud/Tools/GasButton");
  s.Line("key W up");
  s.Check("expect-active /UI/Hud/Tools/GasButton/Needs false");
  s.Line("press /UI/Hud/Tools/GasButton");
  // The on-foot controls are hidden while the gas works, and back when it has.
  s.Line("frames 2");
  s.Line("expect-active /UI/Hud false");
  s.Effect("wait 5.5", [](Account& a) { a.gear_amount[2] -= 1; });
  s.Check("expect-active /UI/Hud true");
  s.Tool("gas");
}

// A tool's button offered without its gear: pressed, it is refused with a line naming what to
// buy, and nothing changes.
inline void ToolRefused(Script& s, const std::string& button) {
  s.Check("expect-active " + button + "/Needs true");
  s.Line("press " + button);
  s.Check("expect-log Tool refused:");
  s.Tool("refused at " + button.substr(button.rfind('/') + 1));
}

// The houses of levels 3 to 6 stand along the main road, east and west in turn. The drive is
// the same to each: out of the car park onto the road, straightened, a second's push, then
// coasting, braking when level with the house (seconds after the push).
inline void DriveUpTheRoad(Script& s, double coast) {
  s.Line("key W down");
  s.Line("wait 0.6");
  Hold(s, "D", 0.35);
  s.Line("wait 1.5");
  Hold(s, "A", 0.21);
  s.Line("wait 1.0");
  s.Line("key W up");
  char buf[32];
  std::snprintf(buf, sizeof buf, "wait %.2f", coast);
  s.Line(buf);
  Hold(s, "S", 1.2);
  s.Line("frames 30");
}

// Levels 3 to 6, driven to and won with the tools their way in needs: the crowbar on the green
// house's chain (and around its alarm mat, unless in quiet shoes), the lock-pick minigame at the
// other gates, sleeping gas on the pink house's residents. Returns false when a tool was refused
// for want of its gear (the level is still running then).
inline bool WinUpTheRoad(Script& s, int level, const std::string& lock_how, std::vector<std::string>& taken) {
  static const double kCoast[] = {3.2, 5.5, 8.0, 10.75};
  const int house = level;  // levels 3 to 6 are at houses 3 to 6
  const bool east = house % 2 == 1;
  const std::string h = "/World/Houses/House" + std::to_string(house);
  const std::string l = "/Levels/L" + std::to_string(level);
  const std::string gate = h + "/Gate/GateBody";
  DriveUpTheRoad(s, kCoast[level - 3]);
  s.Line("press /UI/Drive/GetOutButton");
  s.Line("expect-active /Player true");
  // Out on the car's left: for a house on the right, round the back of the car first.
  if (east) WalkTo(s, "/World/Marking" + std::to_string((house * 35 - 5) / 10), 1.0);
  for (int i = 0; i < 16; ++i) WalkTo(s, l + "/DriveTo", 0.3);
  if (level != 4) s.Line("expect-active " + l + (level == 5 ? "/Getaway" : "/BackRoom") + " true");
  WalkTo(s, gate, 1.0);
  s.Line("aim " + gate);
  s.Line("frames 5");
  if (level == 3) {
    s.Line("expect-active /UI/Hud/Tools/CrowBarButton true");
    if (!s.account.gear_owned[1]) {
      ToolRefused(s, "/UI/Hud/Tools/CrowBarButton");
      return false;
    }
    s.Check("expect-active /UI/Hud/Tools/CrowBarButton/Needs false");
    s.Line("press /UI/Hud/Tools/CrowBarButton");
    s.Line("wait 0.4");
    s.Tool("crowbar");
    s.Line("aim " + gate);
    s.Line("frames 5");
    s.Check("expect-active /UI/Hud/Tools/DoorButton true");
  } else {
    s.Line("expect-active /UI/Hud/Tools/LockPickButton true");
    if (!s.account.gear_owned[3] || s.account.gear_amount[3] <= 0) {
      ToolRefused(s, "/UI/Hud/Tools/LockPickButton");
      return false;
    }
    PickLock(s, gate, lock_how);
  }
  s.Line("press /UI/Hud/Tools/DoorButton");
  s.Line("wait 1.4");
  OpenHouseDoor(s, h);
  const std::string r = h + "/Rooms/";
  if (level == 3) {
    // In by the hinge-less side of the doorway, clear of the mat; the back room through the
    // hall, then the study by the living room's edge.
    WalkTo(s, r + "Hall", 1.0);
    WalkTo(s, h + "/BedroomDoorFrame", 0.7);
    WalkTo(s, l + "/BackRoom", 0.7);
    TakeItem(s, l + "/Loot/Item1", taken);
    TakeItem(s, l + "/Loot/Item2", taken);
    WalkTo(s, h + "/BedroomDoorFrame", 0.9);
    WalkTo(s, r + "Living", 0.5);
    WalkTo(s, r + "Study", 1.0);
    TakeItem(s, l + "/Loot/Item3", taken);
  } else if (level == 4) {
    // A step in, the residents gassed (one can sends them all to sleep; they still catch a
    // player who walks into them), then the bedroom and the study.
    WalkTo(s, h + "/InnerWall", 0.4);
    if (!s.account.gear_owned[2] || s.account.gear_amount[2] <= 0) {
      for (int i = 0; i < 4; ++i) WalkTo(s, l + "/Resident2", 0.1);
      s.Line("aim " + l + "/Resident2");
      s.Line("key W down");
      s.Line("wait-active /UI/Hud/Tools/GasButton");
      s.Line("key W up");
      ToolRefused(s, "/UI/Hud/Tools/GasButton");
      return false;
    }
    GasResident(s, l + "/Resident2");
    WalkTo(s, h + "/BedroomDoorFrame", 0.9);
    WalkTo(s, l + "/BackRoom", 0.7);
    TakeItem(s, l + "/Loot/Item1", taken);
    WalkTo(s, h + "/BedroomDoorFrame", 0.9);
    WalkTo(s, r + "Living", 0.5);
    WalkTo(s, r + "Study", 1.0);
    WalkTo(s, l + "/Loot/Item2", 0.3);
    TakeItem(s, l + "/Loot/Item2", taken);
  } else {
    // Three of the pieces: the one in the living room, then two in the bedroom.
    const std::string first = level == 5 ? l + "/LootOther/Item1" : l + "/Loot/Item4";
    WalkTo(s, r + "Living", 0.8);
    WalkTo(s, first, 0.3);
    TakeItem(s, first, taken);
    WalkTo(s, h + "/BedroomDoorFrame", 0.9);
    WalkTo(s, r + "Bedroom", 0.6);
    TakeItem(s, l + "/Loot/Item1", taken);
    TakeItem(s, l + "/Loot/Item2", taken);
  }
  return true;
}

// A level won by car: the blue house (level 1) and the yellow one (level 2) by their own
// roads from the hideout, levels 3 to 6 up the main road with their tools; the result panel
// confirms the win. Returns false when a tool was refused (see WinUpTheRoad).
inline bool WinByCar(Script& s, const Content& c, int level, const std::string& lock_how) {
  ToCar(s);
  std::vector<std::string> taken;
  if (level == 1) {
    s.Line("key W down");
    s.Line("wait 1");
    Hold(s, "D", 0.3);
    s.Line("wait 1.6");
    s.Line("key W up");
    Hold(s, "S", 1.5);
    GateAndDoor(s, 1, 1, "/Levels/L1/BackRoom");
    WalkTo(s, "/Levels/L1/BackRoom", 2.2);
    TakeItems(s, c, 1, 0, taken);
  } else if (level == 2) {
    s.Line("key W down");
    s.Line("wait 0.6");
    Hold(s, "D", 0.15);
    s.Line("wait 0.6");
    Hold(s, "A", 0.1);
    s.Line("wait 3.0");
    s.Line("key W up");
    Hold(s, "S", 1.5);
    s.Line("frames 30");
    GateAndDoor(s, 2, 2, "/Levels/L2/LivingRoom");
    WalkTo(s, "/Levels/L2/LivingRoom", 2.2);
    TakeItems(s, c, 2, 0.6, taken);
  } else if (!WinUpTheRoad(s, level, lock_how, taken)) {
    return false;
  }
  s.Line("wait 3");
  s.Effect("expect-active /UI/LevelComplete true",
           [&c, level, taken](Account& a) { Won(a, c, level, taken); });
  s.Outcome();
  s.Check("expect-active /UI/LevelComplete/Box/OkButton true");
  s.Check("expect-active /UI/LevelComplete/Box/MenuButton true");
  return true;
}

// The failure panel is up and every way out of it is there.
inline void FailurePanel(Script& s) {
  s.Check("expect-active /UI/LevelFailed true");
  s.Outcome();
  s.Check("expect-active /UI/LevelFailed/Box/RetryButton true");
  s.Check("expect-active /UI/LevelFailed/Box/BailButton true");
  s.Check("expect-active /UI/LevelFailed/Box/MenuButton true");
}

// Ways to lose the running level; each ends on the failure panel. Returns false when the
// level offers no such way (the caller picks another).
inline bool Lose(Script& s, const Content& c, int level, const std::string& how) {
  const LevelFacts& f = c.levels[level - 1];
  if (how == "time") {
    if (f.timed_seconds <= 0) return false;
    s.Line("wait " + std::to_string(f.timed_seconds + 4));
  } else if (how == "resident") {
    if (f.residents.empty()) return false;
    s.Line("call /Debug MissionDebug.PlaceNear " + f.residents.back());
    s.Line("frames 10");
    Hold(s, "W", 2);
    s.Check("expect-log Caught: Seen by a resident");
    s.Line("wait 4");
  } else if (how == "alarm") {
    if (s.account.quiet) return false;
    if (!f.alarms.empty()) {
      s.Line("call /Debug MissionDebug.PlaceNear " + f.alarms.front());
      s.Line("frames 10");
      Hold(s, "W", 1.5);
    } else {
      // What the alarm mats call: footsteps without quiet shoes set the house alarm off.
      s.Line("call #GameController GameController.CheckQuiteShoes");
    }
    s.Line("wait 3.5");
  } else {
    return false;
  }
  FailurePanel(s);
  return true;
}

// A running level still answers: the pause panel opens and closes with Escape.
inline void StillRunning(Script& s) {
  Tap(s, "Escape");
  s.Check("expect-active /UI/PauseMenu/Panel true");
  Tap(s, "Escape");
  s.Check("expect-active /UI/PauseMenu/Panel false");
}

// A running level left from the pause panel: it still pauses, and Home leaves it for the menu.
inline void LeaveThroughPause(Script& s) {
  StillRunning(s);
  Tap(s, "Escape");
  s.Check("expect-active /UI/PauseMenu/Panel/Box/HomeButton true");
  s.Line("press /UI/PauseMenu/Panel/Box/HomeButton");
  s.Line("wait-real 6.5");
  s.Line("frames 10");
  s.Check("expect-active /UI/Main/PlayButton true");
  s.Outcome();
}

// The main menu after a scene change to it, and Play back to the hideout.
inline void MenuToHideout(Script& s) {
  s.Check("expect-active /UI/Main/PlayButton true");
  s.Check("expect-text /UI/Balance/Text " + Money(s.account.coins));
  s.Line("press /UI/Main/PlayButton");
  s.Line("wait 6.5");
  s.Line("frames 10");
  s.Check("expect-active /Hideout true");
  s.Check("expect-text /UI/Hud/Coins/Text " + Money(s.account.coins));
  s.lock_pins = 3;  // the gameplay scene loaded again
}

// The main menu's screens: daily reward, store, settings, help, the exit question.
inline void MenuScreens(Script& s, const Content& c, std::mt19937& rng, bool prefs_storm, bool store_storm,
                        bool settle) {
  auto chance = [&rng](int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; };
  s.Line("frames 5");
  s.Check("expect-active /UI/Main true");
  s.Check("expect-text /UI/Balance/Text " + Money(s.account.coins));
  if (!s.account.daily_claimed && !c.daily_amount.empty()) {
    // The first reward is due at once: the calendar is open at the start.
    const int amount = c.daily_amount[0];
    s.Check("expect-active /UI/DailyRewardsPanel true");
    s.Check("expect-text /UI/DailyRewardsPanel/Box/TimeDue CLAIM YOUR REWARD!");
    s.Effect("press /UI/DailyRewardsPanel/Box/ClaimButton", [amount](Account& a) {
      a.coins += amount;
      a.daily_claimed = true;
    });
    s.Check("expect-active /UI/RewardCollect/Box/OkButton true");
    s.Line("frames 1");
    s.Check("expect-text /UI/Balance/Text " + Money(s.account.coins));
    s.Line("press /UI/RewardCollect/Box/OkButton");
    s.Line("frames 2");
  }
  s.Line("frames 2");
  if (s.account.daily_claimed) {
    // Nothing due: the calendar counts down; it closes again.
    s.Line("press /UI/Main/RewardsButton");
    s.Line("frames 2");
    s.Check("expect-active /UI/DailyRewardsPanel/Box/CloseButton true");
    s.Line("press /UI/DailyRewardsPanel/Box/CloseButton");
    s.Check("expect-active /UI/DailyRewardsPanel false");
  }
  if (s.account.players && (store_storm || chance(60))) {
    s.Line("press /UI/Main/StoreButton");
    s.Line("frames 1");
    s.Check("expect-active /UI/Store/Box/CloseButton true");
    const int buys = store_storm ? 40 : std::uniform_int_distribution<int>(1, 3)(rng);
    for (int b = 0; b < buys; ++b) {
      const int i =
          store_storm ? 3 : std::uniform_int_distribution<int>(0, static_cast<int>(c.store.size()) - 1)(rng);
      const StoreItem& item = c.store[i];
      const std::string button = "/UI/Store/Box/Items/Item" + std::to_string(i);
      int gear = -1;
      for (size_t g = 0; g < c.gear_name.size() && g < 5; ++g)
        if (c.gear_name[g] == item.key) gear = static_cast<int>(g);
      // One-time gear owned already is shown "Owned" and not sold again: not pressed.
      if (gear >= 0 && !c.gear_counted[gear] && s.account.gear_owned[gear]) {
        s.Check("expect-text " + button + "/Price Owned");
        continue;
      }
      s.Check("expect-text " + button + "/Price " + std::to_string(item.price));
      if (s.account.coins >= item.price && gear >= 0) {
        s.Effect("press " + button, [item, gear](Account& a) {
          a.coins -= item.price;
          a.gear_owned[gear] = true;
          a.gear_amount[gear] += item.give;
          if (gear == 4) a.quiet = true;
        });
        s.Line("frames 1");
        s.Check("expect-text /UI/Store/Box/Hint Bought " + item.name +
                ". Balance: " + Money(s.account.coins));
      } else {
        s.Line("press " + button);
        s.Line("frames 1");
        if (gear >= 0)
          s.Check("expect-text /UI/Store/Box/Hint Not enough coins for " + item.name + " (" +
                  Money(item.price) + ")");
      }
    }
    s.Check("expect-text /UI/Store/Box/Coins/Text " + std::to_string(s.account.coins));
    s.Line("press /UI/Store/Box/CloseButton");
    s.Check("expect-active /UI/Main true");
  }
  if (prefs_storm || settle || chance(50)) {
    s.Line("press /UI/Main/SettingsButton");
    s.Check("expect-active /UI/Settings/Box/CloseButton true");
    const int presses = prefs_storm ? 120 : std::uniform_int_distribution<int>(1, 6)(rng);
    static const char* kButtons[] = {"Steer0",      "Steer1",     "Steer2",
                                     "RenderScale", "InvertLook", "RenderScale"};
    for (int p = 0; p < presses; ++p) {
      s.Line(std::string("press /UI/Settings/Box/") +
             kButtons[std::uniform_int_distribution<int>(0, 5)(rng)]);
      s.Line("frames 1");
    }
    s.Line("press /UI/Settings/Box/Steer0");
    s.Line("press /UI/Settings/Box/CloseButton");
    s.Check("expect-active /UI/Main true");
  }
  if (chance(30)) {
    s.Line("press /UI/Main/HelpButton");
    s.Check("expect-active /UI/Help/Box/CloseButton true");
    s.Line("press /UI/Help/Box/CloseButton");
    s.Check("expect-active /UI/Help false");
  }
  if (chance(30)) {
    s.Line("press /UI/Main/ExitButton");
    s.Check("expect-active /UI/ExitPanel/Box/NoButton true");
    s.Line("press /UI/ExitPanel/Box/NoButton");
    s.Check("expect-active /UI/ExitPanel false");
  }
}

}  // namespace plan

// One session: the scene it starts in and its script.
struct Session {
  std::string scene;
  Script script;
  std::string kill_phase;  // empty: run to the end
};

// Writes session `index` from the account the save holds now. `kill_phase` makes the session
// dwell where that kill should land (many settings presses, many store purchases, ...).
// A session with advertisements: the connectivity check answers (a site on loopback), a level
// is lost to the alarm, the failure's interstitial is closed, and a rewarded video is watched
// to its end for the coins the failure panel offers.
inline void RewardedAd(Script& s, const Content& c) {
  using namespace plan;
  s.Line("wait-real 8");
  s.Line("wait-log ------ ADS INITIALIZING COMPLETED SUCCESSFULLY -------");
  s.Line("wait-log (------ INTERSTITIAL AD LOADED ------");
  // Lost to the alarm in the first level, or, with quiet shoes, to a resident of the first level
  // that has them (its flag given by the shortcut, and accounted).
  int level = 1;
  if (s.account.quiet)
    for (int l = 1; l <= 11; ++l)
      if (!c.levels[l - 1].residents.empty()) {
        level = l;
        break;
      }
  s.Effect("call /Debug MissionDebug.ChooseLevel " + std::to_string(level),
           [level](Account& a) { a.tasks[level - 1] = true; });
  s.Check("expect-log Debug: level " + std::to_string(level) + " chosen");
  s.Line("frames 5");
  if (level == 1) {
    s.Mission("alarm level 1, then a rewarded ad");
    s.Line("call #GameController GameController.CheckQuiteShoes");
    s.Line("wait 3.5");
    FailurePanel(s);
  } else {
    s.Mission("resident level " + std::to_string(level) + ", then a rewarded ad");
    Lose(s, c, level, "resident");
  }
  s.Check("expect-active /UI/LevelFailed/Box/AdCoinsButton true");
  s.Check("expect-text /UI/LevelFailed/Box/AdCoinsButton/Label Ad: +" + Money(c.ad_reward));
  // The loss's interstitial comes after a count-down.
  s.Line("wait-log (------ SHOWING INTERSTITIAL AD ------");
  s.Line("expect-active /FullScreenAd true");
  s.Check("wait-active /FullScreenAd/Close");
  s.Line("press /FullScreenAd/Close");
  s.Line("wait-log (------ CLOSED INTERSTITIAL AD ------");
  s.Line("wait-log (------ INTERSTITIAL AD LOADED ------");
  s.Line("press /UI/LevelFailed/Box/AdCoinsButton");
  s.Check("expect-active /AdController/FullScreenAdPanels/Confirm/Box/WatchButton true");
  s.Line("press /AdController/FullScreenAdPanels/Confirm/Box/WatchButton");
  s.Line("wait-log (------ SHOWING REWARDED INTERSTITIAL AD ------");
  s.Line("expect-active /FullScreenAd true");
  s.Check("wait-active /FullScreenAd/Close");
  s.Line("press /FullScreenAd/Close");
  const int reward = c.ad_reward;
  s.Effect("wait-log ------ REWARD GRANTED (GameController.AddCoinsAfterAd) ------",
           [reward](Account& a) { a.coins += reward; });
  s.Check("expect-text /UI/Hud/Coins/Text " + Money(s.account.coins));
  // The failure panel is still there to leave by.
  FailurePanel(s);
  s.Line("quit");
}

// `settle`: the settings were left half changed by a kill (a steering mode the drives are not
// made for); the session goes by the menu's settings first and sets them back.
inline Session Write(const Account& start, const Content& c, std::mt19937& rng, int index,
                     const std::string& kill_phase, bool ads = false, bool settle = false) {
  using namespace plan;
  auto chance = [&rng](int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; };
  const bool prefs_storm = kill_phase == "preferences";
  const bool store_storm = kill_phase == "store" && start.players;
  const bool menu_first = !ads && (prefs_storm || store_storm || settle || (!start.first && chance(30)));
  Session out{menu_first ? "Home" : "Sablewick", Script(start), kill_phase};
  Script& s = out.script;
  s.Line("# soak session " + std::to_string(index));
  if (menu_first) {
    MenuScreens(s, c, rng, prefs_storm, store_storm, settle);
    s.Check("expect-active /UI/Main/PlayButton true");
    s.Line("press /UI/Main/PlayButton");
    s.Line("wait 6.5");
    s.Line("frames 10");
    s.Check("expect-active /Hideout true");
  } else {
    s.Line("frames 5");
  }
  if (s.account.first) {
    const int bonus = c.first_coins;
    s.Effect("expect-active /UI/Welcome true", [bonus](Account& a) {
      a.coins += bonus;
      a.first = false;
      a.exists = true;
    });
    s.Check("expect-active /UI/Welcome/Box/OkButton true");
    s.Line("press /UI/Welcome/Box/OkButton");
  }
  s.Check("expect-text /UI/Hud/Coins/Text " + Money(s.account.coins));
  if (ads && !menu_first) {
    RewardedAd(s, c);
    return out;
  }
  const bool lockpick = chance(15);
  const bool kiosk = !s.account.got_car || chance(8);
  if (kiosk) Kiosk(s, c, index);
  OpenComputer(s, kiosk);
  if (kill_phase == "sale" || chance(85)) {
    bool any = false;
    for (int v : s.account.stock) any = any || v > 0;
    if (any) Market(s, c, rng, kill_phase == "sale");
  }

  // Which mission: the board's current one, or an old one replayed for its loot.
  const int current = s.account.level;
  const bool board_open = current <= c.playable_levels && current <= 11;
  int chosen = 0, replay = 0;
  // The gear the board's mission lists, bought when not usable (counted gear by the unit: a
  // few lock picks, since picks break), most of the time.
  if (board_open)
    for (int g : c.mission_needs[current - 1])
      if (g >= 0 && g < 5 && !Usable(s.account, c, g) && chance(75)) {
        const int units = g == 3 ? std::uniform_int_distribution<int>(1, 3)(rng) : 1;
        for (int u = 0; u < units; ++u) GearShop(s, c, rng, g);
      }
  if (chance(25)) GearShop(s, c, rng, -1);
  if (board_open && (current <= 2 || chance(50))) chosen = Board(s, c, current);
  // A replay: any level won before that the player knows the way to (levels 1 to 6).
  if (!chosen && s.account.level > 1)
    replay = std::uniform_int_distribution<int>(1, std::min(s.account.level - 1, 6))(rng);
  // Now and then a level the board does not offer yet is rehearsed (one with residents), as the
  // debug shortcut starts it: its flag is given for nothing, and the account says so.
  if (!chosen && s.account.level > 2 && chance(35)) {
    for (int l = s.account.level + 1; l <= 11; ++l)
      if (!c.levels[l - 1].residents.empty()) {
        replay = l;
        break;
      }
  }
  CloseComputer(s);
  const int level = chosen ? chosen : replay;
  if (level == 0) {
    if (lockpick) LockPick(s, rng);
    s.Line("quit");
    return out;
  }
  if (chosen) {
    s.Check("expect-log from init");
  } else {
    s.Effect("call /Debug MissionDebug.ChooseLevel " + std::to_string(replay),
             [replay](Account& a) { a.tasks[replay - 1] = true; });
    s.Check("expect-log Debug: level " + std::to_string(replay) + " chosen");
  }

  // Levels 1 to 6 can be won by car. Up the road a level needs its tools: the crowbar (3),
  // lock picks (4 to 6), gas (4) and, for the white house's mats, quiet shoes (6). Without the
  // gate's tool or the gas the player may go anyway and be refused at the gate or the resident.
  const bool can_drive = level >= 1 && level <= 6 && s.account.got_car;
  const auto& a0 = s.account;
  const bool picks = a0.gear_owned[3] && a0.gear_amount[3] > 0;
  const bool ready = level <= 2 || (level == 3 && a0.gear_owned[1]) ||
                     (level == 4 && picks && a0.gear_owned[2] && a0.gear_amount[2] > 0) ||
                     (level == 5 && picks) || (level == 6 && picks && a0.quiet);
  const bool refusable = level >= 3 && !ready && !(level == 6 && picks);
  bool left_scene = false;  // the session ended in the menu, where there is no minigame
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string how;
    if (can_drive && ready && chance(attempt == 0 ? 65 : 85)) {
      how = "win";
    } else if (can_drive && refusable && attempt == 0 && chance(30)) {
      how = "refused";
    } else {
      static const char* kWays[] = {"time", "resident", "alarm"};
      std::vector<std::string> ways;
      for (const char* w : kWays) {
        const LevelFacts& f = c.levels[level - 1];
        if ((std::string(w) == "time" && f.timed_seconds > 0) ||
            (std::string(w) == "resident" && !f.residents.empty()) ||
            (std::string(w) == "alarm" && !s.account.quiet))
          ways.push_back(w);
      }
      how = ways.empty() || chance(15) ? "leave"
                                       : ways[std::uniform_int_distribution<size_t>(0, ways.size() - 1)(rng)];
    }
    // How the lock-pick minigame goes at a locked gate: won, a pick broken first, or (with a
    // few picks, each readied in about three seconds) every pick broken.
    std::string lock_how = "win";
    const int r_lock = std::uniform_int_distribution<int>(0, 99)(rng);
    if (r_lock < 25 && s.account.gear_amount[3] <= 6)
      lock_how = "out";
    else if (r_lock < 50)
      lock_how = "break";
    s.Mission(how + " level " + std::to_string(level));
    if (how == "win" || how == "refused") {
      if (!WinByCar(s, c, level, lock_how)) {
        // Refused for want of gear, the level still runs: left through the pause panel.
        LeaveThroughPause(s);
        left_scene = true;
        break;
      }
      if (chance(50)) {
        s.Line("press /UI/LevelComplete/Box/OkButton");
        s.Check("expect-active /UI/LevelComplete false");
        StillRunning(s);
      } else {
        // Home through the menu, back to the hideout, and the loot sold.
        s.Line("press /UI/LevelComplete/Box/MenuButton");
        s.Line("wait 5.5");
        s.Line("frames 5");
        MenuToHideout(s);
        OpenComputer(s, false);
        Market(s, c, rng);
        CloseComputer(s);
      }
      break;
    }
    if (how == "leave") {
      LeaveThroughPause(s);
      left_scene = true;
      break;
    }
    Lose(s, c, level, how);
    const int r = std::uniform_int_distribution<int>(0, 99)(rng);
    const int bail = c.bail;
    if (attempt == 0 && r < 35) {
      s.Line("press /UI/LevelFailed/Box/RetryButton");
    } else if (attempt == 0 && r < 65 && s.account.coins >= bail) {
      s.Check("expect-text /UI/LevelFailed/Box/BailButton/Label Pay bail " + Money(bail));
      s.Effect("press /UI/LevelFailed/Box/BailButton", [bail](Account& a) { a.coins -= bail; });
    } else {
      if (r >= 35 && r < 65 && s.account.coins < bail) {
        s.Line("press /UI/LevelFailed/Box/BailButton");
        s.Line("frames 2");
        s.Check("expect-text /UI/LevelFailed/Box/LowCash Low Cash");
      }
      s.Line("press /UI/LevelFailed/Box/MenuButton");
      s.Line("wait 5.5");
      s.Line("frames 5");
      MenuToHideout(s);
      break;
    }
    // Retry and bail reload the scene; the level starts again when the computer closes.
    s.lock_pins = 3;
    s.Line("frames 10");
    s.Check("expect-active /Hideout true");
    s.Check("expect-text /UI/Hud/Coins/Text " + Money(s.account.coins));
    OpenComputer(s, false);
    CloseComputer(s);
    s.Check("expect-log from init");
  }
  if (lockpick && !left_scene) LockPick(s, rng);
  s.Line("quit");
  return out;
}

namespace detail {

// The account the save must equal: every field the same, gear counts included (the player
// accounts for each unit it uses up as it uses it).
inline bool Matches(const Account& save, const Account& want) {
  Account a = save, b = want;
  a.exists = b.exists = true;
  return a == b;
}

struct Run {
  int status = 0;
  bool killed = false;
  long rss_kb = 0;
  std::string log;
  int failed_line = 0;  // 1-based; 0 when the script did not fail
  std::string failure;
};

inline Run Launch(const Options& o, const std::string& data, const std::string& scene,
                  const std::string& script, const std::string& err_path, const std::string& trigger,
                  double kill_after_s) {
  // The log is emptied here, before the child starts, so the watch for the phase's line can
  // never read the previous run's log.
  std::ofstream(err_path, std::ios::trunc).close();
  const pid_t pid =
      program_child::StartHeadless(o.program, scene, data, script, o.content_dir, err_path, true);
  Run r;
  int status = 0;
  rusage usage{};
  if (kill_after_s >= 0) {
    // Wait for the phase's line in the log, then kill a random moment later.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    bool seen = trigger.empty();
    auto kill_at = Clock::now() + std::chrono::duration<double>(kill_after_s);
    bool exited = false;
    while (Clock::now() < deadline) {
      if (::wait4(pid, &status, WNOHANG, &usage) == pid) {
        exited = true;
        break;
      }
      if (!seen && ReadAll(err_path).find(trigger) != std::string::npos) {
        seen = true;
        kill_at = Clock::now() + std::chrono::duration<double>(kill_after_s);
      }
      if (seen && Clock::now() >= kill_at) break;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    if (!exited) {
      ::kill(pid, SIGKILL);
      ::wait4(pid, &status, 0, &usage);
      r.killed = true;
    }
  } else {
    ::wait4(pid, &status, 0, &usage);
  }
  r.status = status;
  r.rss_kb = usage.ru_maxrss;
  r.log = ReadAll(err_path);
  // "sablewick: SCRIPT:LINE: reason" when a line failed.
  const std::string mark = "sablewick: " + script + ":";
  if (const size_t at = r.log.rfind(mark); at != std::string::npos) {
    r.failed_line = std::atoi(r.log.c_str() + at + mark.size());
    const size_t end = r.log.find('\n', at);
    r.failure = r.log.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }
  return r;
}

// The log line each kill phase waits for.
inline std::string Trigger(const std::string& phase) {
  if (phase == "mission") return "from init";
  if (phase == "store") return "store_opened";
  if (phase == "analytics") return "Analytics:";
  if (phase == "sale") return "PlaceNear: no";
  if (phase == "preferences") return "SettingButton_Clicked";
  return "";
}

}  // namespace detail

inline Result RunSoak(const Options& o) {
  using namespace detail;
  using Clock = std::chrono::steady_clock;
  Result result;
  const auto start_time = Clock::now();
  auto fail = [&](const std::string& line) {
    ++result.invariant_failures;
    result.failures.push_back(line);
    if (o.report) o.report(line);
  };
  auto note = [&](const std::string& line) {
    if (o.progress) o.progress(line);
  };
  const Content c = ReadContent(o.content_dir);
  if (!c.error.empty()) {
    fail(c.error);
    return result;
  }
  const std::string data = o.folder + "/data";
  const std::string save = data + "/SavedGame.json";
  const std::string err_path = o.folder + "/stderr.txt";
  std::filesystem::create_directories(data);
  std::filesystem::create_directories(o.folder + "/failures");
  // No site to ping: the program finds no internet at once and plays without advertisements,
  // the same way every run; sessions with advertisements ping a site on loopback, and every
  // load is filled at once.
  LoopbackSite loopback;
  std::ofstream(data + "/ads_network.json")
      << R"({"latency_seconds": [0, 0], "seed": 5, "load_failure_rate": 0, "fill_rate": 1, "show_failure_rate": 0})";

  std::mt19937 rng(o.seed);
  Account account;
  std::string problem;
  ReadSave(save, &account, &problem);
  static const char* kPhases[] = {"mission", "store", "preferences", "sale", "analytics", "start"};
  int phase_turn = 0;
  bool settle = false;               // a kill cut a settings session short: set them back first
  std::vector<std::string> waiting;  // kill phases whose turn came when the session could not host them
  int session = 0;
  while (result.missions < o.missions || result.kills < o.kills) {
    // Kills spread over the missions: before this session, as many as are due by now (the
    // last ones after the last mission when a session played two).
    const long long so_far = std::min(result.missions + 1, std::max(1, o.missions));
    const int kills_due =
        o.kills > 0 ? static_cast<int>(so_far * o.kills / std::max(1, o.missions)) - result.kills : 0;
    const bool kill_this = kills_due > 0;
    // A kill aimed at the sales needs loot in stock, one aimed at the store coins for a
    // purchase: their turn waits for a session that has them.
    bool stock = false;
    for (int v : account.stock) stock = stock || v > 0;
    auto ready_for = [&](const std::string& p) {
      if (p == "sale") return stock;
      if (p == "store") return account.players && c.store.size() > 3 && account.coins >= c.store[3].price;
      return true;
    };
    std::string phase;
    if (kill_this) {
      for (size_t w = 0; w < waiting.size() && phase.empty(); ++w)
        if (ready_for(waiting[w])) {
          phase = waiting[w];
          waiting.erase(waiting.begin() + static_cast<long>(w));
        }
      for (int turn = 0; turn < 6 && phase.empty(); ++turn) {
        const std::string next = kPhases[phase_turn++ % 6];
        if (ready_for(next))
          phase = next;
        else if (std::find(waiting.begin(), waiting.end(), next) == waiting.end())
          waiting.push_back(next);
      }
    }
    // Now and then a session with advertisements (a level lost, the interstitial closed, a
    // rewarded video watched on the failure panel).
    const bool ads = o.ads_every > 0 && phase.empty() && !account.first && account.tasks[0] &&
                     std::uniform_int_distribution<int>(0, o.ads_every - 1)(rng) == 0;
    {
      std::ofstream site(data + "/WebsiteSettingsData.json", std::ios::trunc);
      if (ads && loopback.port() > 0)
        site << "{\"websitesToPing\": [\"http://127.0.0.1:" << loopback.port() << "/ping\"]}";
      else
        site << "{\"websitesToPing\": []}";
    }
    Session sn = Write(account, c, rng, session, phase, ads && loopback.port() > 0, settle);
    if (ads)
      note("session " + std::to_string(session) + ": advertisements (site on port " +
           std::to_string(loopback.port()) + ")");
    const std::string script = o.folder + "/session.txt";
    std::ofstream(script, std::ios::trunc) << sn.script.Text();
    const std::string trigger = Trigger(phase);
    double after = -1;
    if (kill_this) {
      // A moment after the phase's line, while its writes happen; without a line, a moment
      // into the run.
      // A mission-phase kill lands anywhere in the mission's first part (the drive, the gate,
      // the tools and their saves).
      after = std::uniform_real_distribution<double>(0.0, trigger.empty()      ? 0.08
                                                          : phase == "mission" ? 0.06
                                                                               : 0.02)(rng);
    }
    const Run run = Launch(o, data, sn.scene, script, err_path, trigger, after);
    if (run.killed && phase == "preferences")
      settle = true;
    else if (!run.killed)
      settle = false;
    ++result.sessions;
    const int this_session = session;
    const std::string where = "seed " + std::to_string(o.seed) + ", session " + std::to_string(session) +
                              " (scene " + sn.scene + ")";
    auto keep_script = [&](const std::string& tag) {
      const std::string path =
          o.folder + "/failures/session-" + std::to_string(this_session) + "-" + tag + ".txt";
      std::ofstream(path) << sn.script.Text();
      std::ofstream(path + ".log") << run.log;
      return path;
    };
    ++session;

    // How far the run got, and how many missions it played.
    const int lines = static_cast<int>(sn.script.lines.size());
    const int reached = run.killed ? -1 : (run.failed_line > 0 ? run.failed_line - 1 : lines);
    int played = 0;
    for (size_t k = 0; k < sn.script.missions.size(); ++k) {
      const auto& m = sn.script.missions[k];
      // A killed run counts the mission it had started.
      if (reached < 0 ? k == 0 && run.log.find("from init") != std::string::npos : m.first < reached) {
        ++played;
        if (reached >= 0 && sn.script.outcomes[k] < reached)
          ++result.by_kind[m.second.substr(0, m.second.find(' '))];
        if (reached >= 0 && sn.script.outcomes[k] < reached && m.second.rfind("win", 0) == 0)
          ++result.wins_by_level[std::atoi(m.second.c_str() + m.second.rfind(' ') + 1)];
        if (reached >= 0 && sn.script.outcomes[k] >= reached)
          ++result.unfinished;
        else if (reached < 0)
          ++result.unfinished;
        else if (m.second.rfind("win", 0) == 0)
          ++result.wins;
        else if (m.second.rfind("leave", 0) == 0 || m.second.rfind("refused", 0) == 0)
          ++result.abandoned;
        else
          ++result.losses;
      }
    }
    for (const auto& [line, what] : sn.script.tools)
      if (reached < 0 ? false : line < reached) ++result.tools[what];
    const int before_missions = result.missions;
    result.missions += played;

    // The program itself: ended by itself (or by our kill), never by a crash.
    if (!run.killed && !WIFEXITED(run.status)) {
      ++result.crashes;
      fail(where + ": the program crashed (signal " + std::to_string(WTERMSIG(run.status)) + "); script " +
           keep_script("crash"));
    }
    for (const char* bad :
         {"Assertion failed", "Save file modification detected", "Could not save progress", "cannot be used",
          "AddressSanitizer", "runtime error:", "LeakSanitizer", "ThreadSanitizer"}) {
      if (run.log.find(bad) != std::string::npos)
        fail(where + ": the log says \"" + bad + "\"; script " + keep_script("log"));
    }
    if (account.exists && run.log.find("New Game Creation") != std::string::npos)
      fail(where + ": a new game was made over an existing save; script " + keep_script("newgame"));

    // The save from outside.
    Account now;
    problem.clear();
    if (!ReadSave(save, &now, &problem)) {
      fail(where + ": the save is unusable: " + problem + "; script " + keep_script("save"));
      if (!ReadSave(save, &now, &problem)) now = account;
    }
    // The preference store after any run, a killed one too: whole JSON or not there.
    if (std::filesystem::exists(data + "/prefs.json") &&
        nlohmann::json::parse(ReadAll(data + "/prefs.json"), nullptr, false).is_discarded())
      fail(where + ": the preference store is not whole JSON" +
           (run.killed ? " after a kill in phase " + phase : ""));
    if (now.level < account.level)
      fail(where + ": Level went down from " + std::to_string(account.level) + " to " +
           std::to_string(now.level));

    // The save against the account.
    std::vector<const Account*> allowed;
    if (run.killed) {
      allowed.push_back(&account);
      for (const Account& a : sn.script.after) allowed.push_back(&a);
    } else if (run.failed_line > 0) {
      const int i = run.failed_line - 1;  // the failing line, 0-based
      allowed.push_back(i >= 1 ? &sn.script.after[i - 1] : &account);
      if (i < lines) allowed.push_back(&sn.script.after[i]);
    } else {
      allowed.push_back(lines ? &sn.script.after.back() : &account);
    }
    bool matched = false;
    for (const Account* a : allowed) matched = matched || Matches(now, *a);
    if (!matched)
      fail(where + ": the save holds " + Describe(now) + " but the screens account for " +
           Describe(*allowed.back()) +
           (run.killed ? " (or an earlier line) after a kill in phase " + phase : "") + "; script " +
           keep_script("account"));

    if (ads && !run.killed && run.failed_line == 0 && WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)
      ++result.ads_watched;
    if (run.killed) {
      ++result.kills;
      std::string left = matched ? (Matches(now, account) ? "the save of before the session"
                                                          : "a save the screens account for")
                                 : "a save nobody paid for";
      result.kill_outcomes.push_back({phase, left});
    } else if (run.failed_line > 0) {
      const int i = run.failed_line - 1;
      const bool soft_lock = i < lines && sn.script.check[i];
      if (soft_lock) {
        std::string context;
        for (int k = std::max(0, i - 6); k <= i && k < lines; ++k)
          context += "\n    " + std::to_string(k + 1) + ": " + sn.script.lines[k];
        fail(where + ", mission " + std::to_string(before_missions + 1) + ": " + run.failure + "; script " +
             keep_script("softlock") + context);
      } else {
        ++result.derailed;
        note(where + ": the walk derailed: " + run.failure + " (" + keep_script("derailed") + ")");
      }
    } else if (WIFEXITED(run.status) && WEXITSTATUS(run.status) != 0) {
      fail(where + ": the program exited with " + std::to_string(WEXITSTATUS(run.status)) + "; script " +
           keep_script("exit"));
    }

    // RSS of the sessions that played mission 1, 100 and 1,000.
    for (auto [mark, slot] :
         {std::pair<int, long*>{1, &result.rss_kb_1}, {100, &result.rss_kb_100}, {1000, &result.rss_kb_1000}})
      if (before_missions < mark && result.missions >= mark) *slot = run.rss_kb;
    if (played > 0 && sn.scene == "Sablewick" && !ads && !run.killed && run.failed_line == 0) {
      if (result.rss_kb_first_plain == 0) {
        result.rss_kb_first_plain = run.rss_kb;
        result.rss_first_plain_mission = result.missions;
      }
      result.rss_kb_last_plain = run.rss_kb;
      result.rss_last_plain_mission = result.missions;
    }
    if (session % 50 == 0)
      note("session " + std::to_string(session) + ": " + std::to_string(result.missions) + " missions, " +
           Describe(now));
    account = now;

    // The probe start, when its mission count comes.
    const int next_probe =
        result.probe_rss_kb.empty() ? 1 : (result.probe_rss_kb.back().first / 100 + 1) * 100;
    if (result.missions >= next_probe || (result.probe_rss_kb.empty() && result.missions >= 1)) {
      const std::string probe = o.folder + "/probe.txt";
      std::ofstream(probe, std::ios::trunc) << "frames 30\nquit\n";
      const Run p = Launch(o, data, "Sablewick", probe, err_path, "", -1);
      Account after_probe;
      problem.clear();
      if (!WIFEXITED(p.status) || WEXITSTATUS(p.status) != 0 || !ReadSave(save, &after_probe, &problem) ||
          !Matches(after_probe, account))
        fail(where + ": a plain start changed the save or did not end cleanly" +
             (problem.empty() ? "" : " (" + problem + ")"));
      result.probe_rss_kb.push_back({result.missions, p.rss_kb});
    }
    // A session that plays nothing twice in a row would loop for ever: count it as stuck.
    if (played == 0 && !run.killed && session > 4 * o.missions + 20) {
      fail(where + ": the player is stuck, no mission could be played");
      break;
    }
  }
  // And once more at the end.
  if (!result.probe_rss_kb.empty() && result.probe_rss_kb.back().first < result.missions) {
    const std::string probe = o.folder + "/probe.txt";
    const Run p = Launch(o, data, "Sablewick", probe, err_path, "", -1);
    if (WIFEXITED(p.status) && WEXITSTATUS(p.status) == 0)
      result.probe_rss_kb.push_back({result.missions, p.rss_kb});
  }
  result.seconds = std::chrono::duration<double>(Clock::now() - start_time).count();
  return result;
}

}  // namespace soak
