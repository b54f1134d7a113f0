#!/usr/bin/env python3
"""Plays the game in a real X window, as a player would: synthetic clicks at the
places the screens put their buttons, a screenshot after every step, and the
player's files (autosave, slot save, replays) as the proof that each step took.

    window_run.py GAME_BINARY FINISHED_REPLAY_TOOL JOURNEY_SAVES_TOOL OUTPUT_DIRECTORY

The replays screen lists only runs that ended, and no run ends in a few clicks,
so the first tool leaves one finished run's recording in the player's data.
Then a rival traveller's journey is met at its stages, each continued in a
window with data of its own from the saves the second tool leaves: a draw whose
card completes a recipe, a talent draw, a merchant bought from, the first
clash with its duel to the run's result and that run's replay. With
WF_WHOLE_JOURNEY=1 (by hand) the journey is met at every save the tool leaves:
each region's start, the late clash and the final duel to its result and
replay besides.

Exits 77 (skipped) when the X tools are missing, 1 on the first step that does
not reach its expected state (its screenshot shows where it stood).

Prints the game's resident memory at start and its peak at the end; with
WF_IDLE_SECONDS set, also the CPU the game spends over that many seconds on the
idle start screen and on an idle journey page (in % of one core)."""
import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from xwd_to_png import pixel, xwd_to_png

SKIPPED = 77
WIDTH, HEIGHT = 1600, 900  # the window's size, so screen points are the layout's own

# Where the screens put what the run presses (layout points of a 1600x900 window).
START_NEW_RUN = (305, 385)
CONTINUE, REPLAYS = (305, 431), (305, 630)  # once a run can be continued
REPLAYS_AFTER_RUN = (305, 516)  # once the run has ended, when none can be continued
START_WHILE_CONTINUE, CANCEL_NEW_RUN = (305, 497), (305, 557)  # the second only while a new run is being confirmed
REPLAY_FIRST, REPLAY_PLAY = (525, 170), (1407, 809)
PLAYBACK_PLAY = (475, 862)
PLAYBACK_PREVIOUS = (563, 862)
PLAYBACK_FASTEST = (1130, 862)
PLAYBACK_SPEEDS = (870, 848, 1150, 876)  # left, top, right, bottom of the replay bar's speed buttons
RESULT_CLOSE = (1237, 837)
SHADE_CORNER = (30, 10)  # page paper, shaded under the run's result and under a notice
RESULT_PAPER = (1450, 700)  # the result's own paper; the inventory panel, shaded, under a notice
CHARACTER_FIRST = (235, 210)
CHARACTER_START = (1390, 799)
EVENT_SLOT = [(433, 762), (579, 762), (726, 762), (873, 762), (1020, 762), (1166, 762)]
SPIN = (479, 803)
JOURNEY_MENU, ACTIVITY_LOG = (93, 858), (266, 858)
MORE, STAT_LIST_CLOSE = (300, 360), (1083, 80)
LOG_CLOSE = (1146, 752)
MENU_CLOSE, MENU_SAVE, MENU_LOAD, MENU_HOME = (799, 314), (799, 382), (799, 486), (799, 621)
BROWSER_SAVE, BROWSER_CLOSE = (1269, 787), (299, 787)
CENTRE = (800, 450)
OPENING_DRAW_CARD = (495, 450)  # inside the first card of a draw of two or three
DRAW_CARDS = [(340, 450), (800, 450), (1260, 450)]  # a draw of three
DRAW_TALENTS = (1419, 406)
MERCHANT_TILES = [(415 + 100 * column, 350) for column in range(8)]  # the shelf's first row
OFFER_BUY, OFFER_CLOSE = (800, 720), (1096, 140)
SPOILS_TAKE_ALL = (1302, 750)
PANEL_BACKGROUND = (1500, 860)
WHEEL_RIM = (614, 280)  # the wheel's black rim under its pointer, page background outside battle
DUEL_WHEEL_RIM = (599, 280)  # the same in a duel, where the rival's wheel stands beside the player's
BARS = (16, 190, 332, 266)  # left, top, right, bottom of the character panel's HP and MP bars


class Failed(Exception):
    pass


class Window:
    pace = 0.3  # seconds between the two frames that must agree for the window to stand still
    def __init__(self, game, prepare, out, shots=0):
        """prepare(directory) leaves the player's data the game starts with in directory."""
        self.out = out
        self.data = tempfile.mkdtemp(prefix="wf_window_run_")
        self.shots = shots
        prepare(os.path.join(self.data, "wayfarer"))
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{WIDTH}x{HEIGHT}x24",
                                      "-nolisten", "tcp"], pass_fds=[write], stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as pipe:
            self.display = ":" + pipe.readline().strip()
        self.env = dict(os.environ, DISPLAY=self.display, XDG_DATA_HOME=self.data, SDL_AUDIODRIVER="dummy")
        self.log = open(os.path.join(out, "game.log"), "w")
        self.game = subprocess.Popen([game, "--size", f"{WIDTH}x{HEIGHT}"], env=self.env, stdout=self.log,
                                     stderr=subprocess.STDOUT)
        self.window = self.xdotool("search", "--sync", "--name", "Wayfarer").split()[0]
        self.settle()
        if shots == 0:
            print(f"figure: resident memory at start {self.memory('VmRSS')} MB", flush=True)

    def memory(self, field):
        """VmRSS (now) or VmHWM (the peak) of the game, in MB."""
        with open(f"/proc/{self.game.pid}/status") as status:
            for line in status:
                if line.startswith(field + ":"):
                    return int(line.split()[1]) // 1024
        return -1

    def idle_cpu(self, name):
        """The game's CPU time over an idle stretch, as % of one core."""
        seconds = float(os.environ.get("WF_IDLE_SECONDS", "0"))
        if seconds <= 0:
            return
        def ticks():
            with open(f"/proc/{self.game.pid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            return int(fields[11]) + int(fields[12])  # utime + stime
        start, began = ticks(), time.monotonic()
        time.sleep(seconds)
        used = (ticks() - start) / os.sysconf("SC_CLK_TCK")
        print(f"figure: idle CPU on the {name} {100 * used / (time.monotonic() - began):.1f} % of one core",
              flush=True)

    def close(self):
        """Ends the game as a desktop does (SIGTERM); the game's exit status."""
        for process in (self.game, self.xvfb):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
        self.log.close()
        shutil.rmtree(self.data, ignore_errors=True)
        return self.game.returncode

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, check=True, capture_output=True,
                              text=True, timeout=30).stdout

    def alive(self):
        if self.game.poll() is not None:
            raise Failed(f"the game ended with status {self.game.returncode}")

    def settle(self, seconds=1.5):
        """Waits at least the given time, then until two frames a beat apart agree
        (an animation or a step's walk has finished), at most ten seconds more."""
        time.sleep(seconds)
        self.alive()
        last = self.frame()
        end = time.time() + 10
        while time.time() < end:
            time.sleep(self.pace)
            now = self.frame()
            if now == last:
                return
            last = now
        self.alive()

    def frame(self):
        return subprocess.run(["xwd", "-silent", "-id", self.window], env=self.env, check=True,
                              capture_output=True, timeout=30).stdout

    def shot(self, name):
        self.shots += 1
        path = os.path.join(self.out, f"{self.shots:03d}_{name}.png")
        raw = os.path.join(self.data, "frame.xwd")
        with open(raw, "wb") as file:
            file.write(self.frame())
        xwd_to_png(raw, path)
        return path

    def click(self, point, settle=1.0, presses=1):
        if presses > 1:
            self.click(point, 0.3, presses - 1)
        x, y = point
        # Moved first and pressed a beat later, as a hand does: a press that comes with
        # the move lands before the button knows the pointer is over it.
        self.xdotool("mousemove", "--window", self.window, str(x), str(y))
        time.sleep(0.2)
        self.xdotool("click", "1")
        self.settle(settle)

    def hold(self, point, seconds):
        x, y = point
        self.xdotool("mousemove", "--window", self.window, str(x), str(y), "mousedown", "1")
        time.sleep(seconds)
        self.xdotool("mouseup", "1")
        self.settle()

    def dimmed(self):
        """A modal is open: the journey's right panel, beige when nothing covers it, is shaded."""
        return sum(pixel(self.frame(), *PANEL_BACKGROUND)) < 3 * 170

    def result_open(self):
        """The run's result: the page's corner shaded, the result's own paper light."""
        frame = self.frame()
        return sum(pixel(frame, *SHADE_CORNER)) < 3 * 170 and sum(pixel(frame, *RESULT_PAPER)) >= 3 * 170

    def region(self, box):
        frame = self.frame()
        left, top, right, bottom = box
        return [pixel(frame, x, y) for y in range(top, bottom, 2) for x in range(left, right, 2)]

    def dismiss_notices(self, shot=None, at=CENTRE):
        for _ in range(4):
            if not self.dimmed():
                return
            if shot:
                self.shot(shot)
                shot = None
            self.click(at, 0.3)
        raise Failed("a modal stays open")

    def file(self, pattern):
        return glob.glob(os.path.join(self.data, "wayfarer", pattern))

    def wait_for_file(self, pattern, seconds=20):
        end = time.time() + seconds
        while time.time() < end:
            if self.file(pattern):
                return
            self.settle(0.25)
        raise Failed(f"no file {pattern} after {seconds} s")


def step(window, name, action, check=None):
    """One thing a player does; a press that changes nothing on the screen was lost."""
    before = window.frame()
    try:
        action()
        if before == window.frame():
            raise Failed(f"{name}: nothing changed on the screen")
        if check:
            check()
    finally:
        window.shot(name)
    print(f"ok: {name}", flush=True)


def bars(window):
    """The pixels of the HP and MP bars, with the pointer moved off the panels."""
    window.xdotool("mousemove", "--window", window.window, *(str(v) for v in PANEL_BACKGROUND))
    window.settle(0.5)
    frame = window.frame()
    left, top, right, bottom = BARS
    return [pixel(frame, x, y) for y in range(top, bottom) for x in range(left, right)]


def in_battle(window):
    frame = window.frame()
    return any(sum(pixel(frame, *rim)) < 3 * 80 for rim in (WHEEL_RIM, DUEL_WHEEL_RIM))


def spin_ready(window):
    """开始战斗 or 转动 stands red: the battle waits for its press."""
    red, green, blue = pixel(window.frame(), *SPIN)
    return red > 120 and green < 90 and blue < 90


def win_by_spins(window):
    """Spins while the wheel stands; the battle is won when the page comes back alive."""
    for _ in range(60):
        if not in_battle(window):
            return
        window.click(SPIN, 0.5)
    raise Failed("the battle did not end in sixty spins")


def text_area(window):
    """The event page's text and the page's title, where a press that acted shows."""
    return window.region((360, 170, 1230, 560))


def pressed_on(window, point, what, seconds=5):
    """A press on an enabled control acts: the page's text or title changes
    (on a loaded machine the frame that shows it may come late)."""
    before = text_area(window)
    window.click(point, 0.5)
    end = time.time() + seconds
    while text_area(window) == before:
        if time.time() > end:
            raise Failed(f"the press on {what} was lost")
        window.settle(0.25)


def watch_replay_to_its_end(window, seconds=120):
    """At the fastest speed, going on at each notice, until the run's result shows."""
    # The bar as it shows before and after the press, while no result covers it
    # (a short replay may reach its result at once).
    bars = [] if window.result_open() else [window.region(PLAYBACK_SPEEDS)]
    window.click(PLAYBACK_FASTEST, 0.5)
    if not window.result_open():
        bars.append(window.region(PLAYBACK_SPEEDS))
    waited = False
    end = time.time() + seconds
    while time.time() < end:
        if window.result_open():
            window.settle(0.5)  # a notice's shade passing over the corner is no result
            if not window.result_open():
                continue
            if window.region(PLAYBACK_SPEEDS) in bars:
                raise Failed("the replay bar lies over the run's result")
            return
        if window.dimmed():
            if not waited:
                window.shot("replay_waits_at_notice")
                waited = True
            window.click(CENTRE, 0.3)
        window.settle(0.5)
    raise Failed("the replay did not reach its result")


def play(window):
    window.idle_cpu("start screen")
    window.shot("start_screen")
    step(window, "characters", lambda: window.click(START_NEW_RUN))
    step(window, "run_started", lambda: (window.click(CHARACTER_FIRST), window.click(CHARACTER_START, 3.0)),
         lambda: window.wait_for_file("saves/resume.save"))
    window.dismiss_notices()
    forward = EVENT_SLOT[4]
    # A page of one choice takes it at a press; of several, the first press picks, the second takes.
    for page, point, presses in (("departure", forward, 1), ("boundary", forward, 1)):
        step(window, page, lambda: (window.click(point, 0.5, presses), window.dismiss_notices(page + "_notice")))
    # Mid-way through the prologue saving is shut, and the menu says why.
    step(window, "menu_save_shut", lambda: window.click(JOURNEY_MENU, 0.5))
    step(window, "menu_closed", lambda: window.click(MENU_CLOSE, 0.5))
    for page, point, presses in (("black_door", forward, 1), ("courtyard", EVENT_SLOT[0], 2)):
        step(window, page, lambda: (window.click(point, 0.5, presses), window.dismiss_notices(page + "_notice")))
    # The bell's two notices closed where the pointer rests, over 继续, as a hand does.
    step(window, "bell", lambda: (window.click(forward, 0.5), window.dismiss_notices("bell_notice", forward)))
    # The bell's notices say how to go on, and the first press on 继续 after them acts.
    step(window, "shawl", lambda: (pressed_on(window, forward, "继续 after the bell's notice"), window.dismiss_notices()))
    step(window, "fight", lambda: (window.click(forward, 0.5), window.dismiss_notices()))
    step(window, "battle_won", lambda: win_by_spins(window))
    step(window, "fruit", lambda: window.click(forward, 0.5))
    step(window, "rewards", lambda: window.click(EVENT_SLOT[0], 0.5))
    for page in ("lights", "light_taken", "light_merged"):
        step(window, page, lambda: (window.click(forward, 0.5), window.dismiss_notices(page + "_notice")))
    # The prologue's last page opens a required draw of the search talents; its card is taken.
    step(window, "opening_draw", lambda: (window.click(OPENING_DRAW_CARD, 0.5), window.dismiss_notices()))
    step(window, "first_region", lambda: (window.click(forward, 0.5), window.dismiss_notices("first_region_notice")))
    window.idle_cpu("journey page")
    def log_shown():
        if not window.dimmed():
            raise Failed("the activity log does not open")
    def log_gone():
        if window.dimmed():
            raise Failed("the activity log does not close")
    # The run's own lines, before a continue starts the log afresh.
    step(window, "activity_log", lambda: window.click(ACTIVITY_LOG, 0.5), log_shown)
    step(window, "activity_log_closed", lambda: window.click(LOG_CLOSE, 0.5), log_gone)
    saved_bars = bars(window)
    step(window, "journey_menu", lambda: window.click(JOURNEY_MENU, 0.5))
    step(window, "save_browser", lambda: window.click(MENU_SAVE, 0.5))
    step(window, "saved", lambda: window.click(BROWSER_SAVE, 0.5), lambda: window.wait_for_file("saves/slot-0.save"))
    step(window, "browser_closed", lambda: window.click(BROWSER_CLOSE, 0.5))
    step(window, "home", lambda: (window.dimmed() or window.click(JOURNEY_MENU, 0.5), window.click(MENU_HOME, 1.0)))
    def same_bars():
        if bars(window) != saved_bars:
            raise Failed("the HP and MP bars after continuing differ from those before the save")
    step(window, "continued", lambda: (window.click(CONTINUE, 2.0), window.dismiss_notices()), same_bars)
    def modal_open():
        if not window.dimmed():
            raise Failed("the stat list does not open")
    step(window, "stat_list", lambda: window.click(MORE, 0.5), modal_open)
    step(window, "stat_list_closed", lambda: window.click(STAT_LIST_CLOSE, 0.5))
    # A new run while this one can be continued is asked for first, and the autosave stays.
    step(window, "home_again", lambda: (window.click(JOURNEY_MENU, 0.5), window.click(MENU_HOME, 1.0)))
    with open(window.file("saves/resume.save")[0], "rb") as file:
        autosave = file.read()
    def autosave_kept():
        with open(window.file("saves/resume.save")[0], "rb") as file:
            if file.read() != autosave:
                raise Failed("asking for a new run replaced the autosave")
    step(window, "new_run_asks", lambda: window.click(START_WHILE_CONTINUE, 0.5), autosave_kept)
    step(window, "new_run_cancelled", lambda: window.click(CANCEL_NEW_RUN, 0.5), autosave_kept)
    step(window, "continued_again", lambda: (window.click(CONTINUE, 2.0), window.dismiss_notices()), same_bars)
    step(window, "replays", lambda: (window.click(JOURNEY_MENU, 0.5), window.click(MENU_HOME, 1.0),
                                     window.click(REPLAYS, 1.0), window.click(REPLAY_FIRST, 0.5)))
    step(window, "replays_escaped", lambda: (window.xdotool("key", "Escape"),
                                             window.settle(1.0)))
    step(window, "replays_again", lambda: (window.click(REPLAYS, 1.0), window.click(REPLAY_FIRST, 0.5)))
    step(window, "replay_opened", lambda: window.click(REPLAY_PLAY, 3.0))
    step(window, "replay_played", lambda: (window.click(PLAYBACK_PLAY, 8.0), window.dismiss_notices()))
    step(window, "replay_result", lambda: watch_replay_to_its_end(window))
    def result_closed():
        if window.result_open():
            raise Failed("the result's 关闭 did not close it")
    step(window, "replay_result_closed", lambda: window.click(RESULT_CLOSE, 0.5), result_closed)
    def log_open():
        if not window.dimmed():
            raise Failed("the log does not open while the replay plays")
    step(window, "replay_log", lambda: window.click(ACTIVITY_LOG, 0.5), log_open)
    print(f"figure: peak resident memory {window.memory('VmHWM')} MB", flush=True)


def play_clash(window):
    """A rival traveller's run at its first clash: the story, the duel set up
    with both wheels, who goes first, and the duel spun to its end (won or lost:
    the rival may be the stronger)."""
    forward = EVENT_SLOT[4]
    step(window, "clash_continued", lambda: (window.click(CONTINUE, 2.0), window.dismiss_notices()))
    step(window, "clash_story", lambda: pressed_on(window, forward, "继续 on the clash's first page"))
    def duel_shown():
        if not in_battle(window):
            raise Failed("the clash's 继续 did not set up the duel")
    step(window, "rival_duel", lambda: (window.click(forward, 1.0), window.dismiss_notices()), duel_shown)
    # 开始战斗 rolls who goes first on a wheel of its own, which covers the duel's until it closes.
    step(window, "rival_initiative", lambda: window.click(SPIN, 0.5))
    def to_its_end():
        end = time.time() + 15
        while not in_battle(window):
            if time.time() > end:
                raise Failed("the initiative's wheel did not give the duel back")
            window.settle(0.5)
        win_by_spins(window)
        if not window.result_open():  # a lost duel ends the run: its result stays
            window.dismiss_notices()
    def over():
        if in_battle(window):
            raise Failed("the duel did not end")
    step(window, "rival_duel_over", to_its_end, over)


def hints(stage):
    """What the journey tool says the stage's clicks aim at: {"card": 2}, {"button": None, ...}."""
    with open(os.path.join(stage, "hints")) as file:
        words = file.read().split()
    out = {}
    while words:
        word = words.pop(0)
        out[word] = int(words.pop(0)) if words and words[0].isdigit() else None
    return out


def continued(window, name):
    """Continues the saved run; the notices close, among them the one that says a new recording begins."""
    step(window, name, lambda: (window.click(CONTINUE, 2.0), window.dismiss_notices()))


def gold_and_bag(window):
    return window.region((150, 100, 330, 140)) + window.region((1260, 480, 1590, 700))


def play_draw(window, stage, name):
    """A draw open on the page (or behind its button): the hinted card is taken."""
    continued(window, name + "_continued")
    hint = hints(stage)
    if "button" in hint:
        step(window, name + "_opened", lambda: window.click(DRAW_TALENTS, 0.5))
    talents = window.region((1160, 90, 1590, 300))
    def taken():
        if window.region((1160, 90, 1590, 300)) == talents:
            raise Failed(f"{name}: the card taken is not among the talents")
    def take():
        window.click(DRAW_CARDS[hint["card"]], 0.5)
        # The recipe's card makes its product at once, and a notice says so.
        if name == "recipe" and not window.dimmed():
            raise Failed("no notice of the recipe's combination")
        window.dismiss_notices(name + "_notice")
    step(window, name + "_taken", take, taken)


def play_merchant(window, stage):
    """At a merchant: the hinted offer opened and bought; the gold and the bag change."""
    continued(window, "merchant")
    before = gold_and_bag(window)
    step(window, "merchant_offer", lambda: window.click(MERCHANT_TILES[hints(stage)["tile"]], 0.5))
    def bought():
        if gold_and_bag(window) == before:
            raise Failed("buying changed neither the gold nor the bag")
    # What is bought comes as spoils to take.
    step(window, "merchant_bought", lambda: window.click(OFFER_BUY, 0.5))
    step(window, "merchant_taken", lambda: (window.click(SPOILS_TAKE_ALL, 0.5),
                                            window.dismiss_notices("merchant_notice", OFFER_CLOSE)), bought)


def play_result_and_replay(window, seconds=120):
    """The run's result, then that run opened from the replays screen and watched to its result."""
    if not window.result_open():
        raise Failed("the run did not end with its result")
    window.shot("run_result")
    step(window, "run_result_closed", lambda: window.click(RESULT_CLOSE, 1.0))
    window.dismiss_notices()
    if window.dimmed() or in_battle(window):
        raise Failed("the closed result leaves no way home")
    step(window, "run_home", lambda: (window.click(JOURNEY_MENU, 0.5), window.click(MENU_HOME, 1.0)))
    step(window, "run_replays", lambda: (window.click(REPLAYS_AFTER_RUN, 1.0), window.click(REPLAY_FIRST, 0.5)))
    step(window, "run_replay_opened", lambda: window.click(REPLAY_PLAY, 3.0))
    # The journey's notices come one after another as it replays; the watch closes them.
    step(window, "run_replay_played", lambda: window.click(PLAYBACK_PLAY, 3.0))
    step(window, "run_replay_result", lambda: watch_replay_to_its_end(window, seconds))


def play_page(window, name):
    """A save at a page of the journey (a region's start): continued, and one press goes on."""
    continued(window, name)
    def acted():
        for point in (EVENT_SLOT[4], EVENT_SLOT[0]):
            try:
                return pressed_on(window, point, name)
            except Failed:
                pass
        raise Failed(f"{name}: neither 继续 nor the first entry acts")
    def taken():
        # An entry that gives something opens the spoils; a click at the centre
        # would open one of its items, so they are taken as a player would.
        dismiss_covering_notices(window)
        if window.dimmed() and spoils_open(window):
            window.click(SPOILS_TAKE_ALL, 0.5)
        window.dismiss_notices()
    step(window, name + "_on", lambda: (acted(), taken()))


def story_to_duel(window, name):
    continued(window, name)
    def duel_shown():
        # The story's text may lie where the wheel's rim stands: the duel is set up
        # when 开始战斗 stands red besides.
        for _ in range(6):
            window.click(EVENT_SLOT[4], 1.0)
            window.dismiss_notices()
            if in_battle(window) and spin_ready(window):
                return
        raise Failed(f"{name}: the story did not set up the duel")
    step(window, name + "_duel", duel_shown)
    step(window, name + "_initiative", lambda: window.click(SPIN, 0.5))
    window.settle(3.0)


def play_late_clash(window, name):
    """The late clash's duel set up and spun a few times (the journey goes on from its save)."""
    story_to_duel(window, name)
    window.click(SPIN, 1.0, 3)
    window.shot(name + "_spun")


def play_final_duel(window, name):
    """The final duel spun to its end, the story's last pages, the run's result and that run's replay."""
    story_to_duel(window, name)
    def to_the_result():
        # Spun while 转动 stands red, the notices closed, the story's pages gone on (won or lost).
        for _ in range(100):
            if window.result_open():
                return
            if spin_ready(window):
                window.click(SPIN, 0.5)
            elif window.dimmed():
                window.click(CENTRE, 0.3)
            else:
                window.click(EVENT_SLOT[4], 1.0)
        raise Failed("the final duel and its story did not end the run")
    step(window, name + "_over", to_the_result)
    play_result_and_replay(window)


# The modals the automatic player's presses reach, by their layout on the 1600x900 canvas.
MODAL_CLOSE_LOADOUT = (1276, 110)
DRAW_SUSPEND, DRAW_REFRESH = (1254, 804), (1450, 804)
REWARDS_LEAVE = (1110, 750)
DETAILS_BUTTONS_Y = 720  # the row of 购买/出售/使用/丢弃 in an item's or offer's details
BATTLE_ESCAPE, BATTLE_CONFIGURE = (1022, 803), (856, 803)
ACTIONS_EDIT = (180, 778)
LOADOUT_FIRST_ROW, LOADOUT_ROW_PITCH = (478, 222), 64
LOADOUT_UNEQUIP, LOADOUT_EQUIP = (1065, 750), (1247, 750)
LOADOUT_NEXT_PAGE = (594, 754)  # 下一页 under the modal's list of actions
BAG_FIRST, BAG_PITCH = (1300, 534), (80, 60)  # the bag's tiles, four a row
MERCHANT_ROW_PITCH = 113  # the shelf's rows of offers, and the dock under it, one row lower
SHOP_DOCK_Y = 505  # the dock's slots under a merchant's shelf of one row
EMPTY_SHELF = 103  # a shelf of no goods is a row's tile lower
# The talent replacement's rows, three a row; a page of fewer shares the row's width among them.
REPLACE_LEFT, REPLACE_WIDTH, REPLACE_GAP, REPLACE_TOP, REPLACE_ROW_PITCH = 328, 944, 13, 330, 64
REPLACE_NEXT_PAGE, REPLACE_CONFIRM = (915, 653), (1191, 721)
SPOILS_BAG_FIRST, SPOILS_BAG_PITCH, SPOILS_BAG_COLUMNS = (244, 435), 80, 12  # the bag's rows in the spoils
SPOILS_CLOSE = (1335, 110)
TARGET_FIRST, TARGET_PITCH, TARGET_COLUMNS = (488, 354), 92, 6  # the item target modal's tiles
CHARACTER_ROWS = (164, 46)  # the character list's first row and the rows' pitch
SHOT_BUDGET = 300
MAX_RECOVERIES = 5
GUIDED_SETTLE = 0.25
PAPER_UNDER_NOTICE = (440, 680, 470, 700)  # paper in every modal, outside a notice's box


class Guide:
    """wf_window_guide following the window's run: what to press next, and the
    check of its twin against each autosave the game writes."""

    def __init__(self, tool, character, saves):
        self.saves = saves
        self.process = subprocess.Popen([tool, "follow", character, saves], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        self.read()  # "ready": the twin stands where the autosave does
        self.autosave = self.stamp()

    def read(self):
        line = self.process.stdout.readline().strip()
        if not line or line.startswith("failed"):
            raise Failed(f"the guide: {line or 'ended'}")
        return line

    def send(self, word):
        self.process.stdin.write(word + "\n")
        self.process.stdin.flush()

    def stamp(self):
        path = os.path.join(self.saves, "resume.save")
        return os.stat(path).st_mtime_ns if os.path.exists(path) else None

    def next(self):
        """The press the guide asks for: its words, or None once the run is over."""
        line = self.read()
        if line == "over":
            return None
        if not line.startswith("press "):
            raise Failed(f"the guide says: {line}")
        return line.split()[1:]

    def check(self):
        """After the window's autosave changed: the twin must stand where it does."""
        stamp = self.stamp()
        if stamp == self.autosave:
            return
        self.autosave = stamp
        self.send("check")
        answer = self.read()
        if answer != "same":
            raise Failed(f"the window's run left the automatic player's: {answer}")

    def reload(self):
        self.send("reload")
        self.read()  # "ready"
        self.autosave = self.stamp()

    def close(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()


def covered(window):
    """A notice stands over the page or over a modal: the paper every modal and
    the page show at this spot is shaded."""
    return max(sum(rgb) for rgb in window.region(PAPER_UNDER_NOTICE)) < 3 * 170


def spoils_open(window):
    """The spoils stand on top: their 全部领取, red, unshaded."""
    red, green, blue = pixel(window.frame(), *SPOILS_TAKE_ALL)
    return red > 110 and red > green + 50 and red > blue + 50


def dismiss_covering_notices(window):
    for _ in range(4):
        if not covered(window):
            return
        window.click(CENTRE, GUIDED_SETTLE)
    raise Failed("a notice stays open")


def close_modals(window):
    """Whatever a press left open closed as a hand does: a notice by a press
    on it, a modal (an item's details) by Escape, the spoils (which Escape leaves) by
    their 关闭."""
    escaped = False
    for _ in range(6):
        if not window.dimmed():
            return
        if covered(window):
            window.click(CENTRE, GUIDED_SETTLE)
        elif escaped:
            window.click(SPOILS_CLOSE, GUIDED_SETTLE)
        else:
            window.xdotool("key", "Escape")
            window.settle(GUIDED_SETTLE)
            escaped = True
    raise Failed("a modal stays open")


def continue_autosave(window):
    """Home through the journey menu, then 继续旅途, as a player does after a slip."""
    for _ in range(4):
        if not window.dimmed():
            break
        window.xdotool("key", "Escape")
        window.settle(0.5)
        if window.dimmed():
            window.click(CENTRE, 0.5)
    window.click(JOURNEY_MENU, 0.5)
    window.click(MENU_HOME, 1.5)
    window.click(CONTINUE, 2.5)
    try:
        window.dismiss_notices()
    except Failed:
        pass  # a modal the run waits on (the spoils) opens again and stays
    # A draw put off for later opens again on continuing: 稍后再选 puts it off again.
    if window.dimmed() and not covered(window):
        window.click(DRAW_SUSPEND, 1.0)
    window.shot("continued_autosave")


def click_until_it_acts(window, point, presses=1):
    """A press the game was too busy to take (nothing changed) is made again, a beat later."""
    for _ in range(3):
        before = window.frame()
        window.click(point, GUIDED_SETTLE, presses)
        if window.frame() != before:
            return
        window.settle(0.5)
    raise Failed(f"the presses at {point} change nothing")


def wait_for_spin_ready(window, seconds=30):
    # A press on a notice that was already going lands on the page beneath and
    # may open a details modal there: that one closes by Escape.
    close_modals(window)
    end = time.time() + seconds
    while not spin_ready(window):
        if time.time() > end:
            raise Failed("转动 does not stand ready")
        window.settle(0.2)


def dock_y(y, words):
    """The dock's row: lower under a merchant's shelf for each row of its goods ("shop ROWS")."""
    if "shop" not in words:
        return y
    rows = words[words.index("shop") + 1]
    return SHOP_DOCK_Y + (rows - 1) * MERCHANT_ROW_PITCH if rows else SHOP_DOCK_Y - EMPTY_SHELF


def press(window, words):
    """Issues the guide's command by the presses its words name."""
    words = words[:-1] if words[-1] == "finale" else words  # the finale's mark is no press
    kind, args = words[1], [int(word) if word.isdigit() else word for word in words[2:]]
    if kind == "dock":
        close_modals(window)
        x, y = EVENT_SLOT[args[0]]
        click_until_it_acts(window, (x, dock_y(y, args[2:])), args[1])
    elif kind in ("spin", "escape"):
        # The wheels' presentations go on after a spin (the rival's own wheel in a
        # duel) and change the screen by themselves: the press waits for 转动 to
        # stand ready, else it would be taken for one that acted.
        wait_for_spin_ready(window)
        click_until_it_acts(window, SPIN if kind == "spin" else BATTLE_ESCAPE)
    elif kind == "draw_open":
        close_modals(window)
        click_until_it_acts(window, DRAW_TALENTS)
    elif kind == "card":
        dismiss_covering_notices(window)
        index, count = args[0], args[1]
        click_until_it_acts(window, (int(800 + (index - (count - 1) / 2) * 460), 450))
        if len(args) > 2:  # the talents are full: the one it replaces is picked, then 确认替换
            if args[3] == "none":
                raise Failed("the talent to replace is not among those the modal lists")
            page, row, column, columns = args[3], args[4], args[5], args[6]
            for _ in range(page):
                click_until_it_acts(window, REPLACE_NEXT_PAGE)
            width = (REPLACE_WIDTH - (columns - 1) * REPLACE_GAP) / columns
            click_until_it_acts(window, (int(REPLACE_LEFT + column * (width + REPLACE_GAP) + width / 2),
                                         REPLACE_TOP + row * REPLACE_ROW_PITCH))
            click_until_it_acts(window, REPLACE_CONFIRM)
    elif kind in ("refresh", "suspend"):
        dismiss_covering_notices(window)
        click_until_it_acts(window, DRAW_REFRESH if kind == "refresh" else DRAW_SUSPEND)
    elif kind == "offer":
        close_modals(window)
        row, column = divmod(args[0], 8)
        click_until_it_acts(window, (MERCHANT_TILES[column][0], MERCHANT_TILES[column][1] + row * MERCHANT_ROW_PITCH))
        click_until_it_acts(window, OFFER_BUY)
    elif kind in ("claim_all", "rewards_done"):
        dismiss_covering_notices(window)
        if not window.dimmed():
            x, y = EVENT_SLOT[0]  # 领取战利品 opens them
            window.click((x, dock_y(y, args)), GUIDED_SETTLE)
        click_until_it_acts(window, SPOILS_TAKE_ALL if kind == "claim_all" else REWARDS_LEAVE)
    elif kind == "bag":
        battle = "battle" in args
        args = [arg for arg in args if arg != "battle"]
        row, column = divmod(args[0], 4)
        tile, spoils = (BAG_FIRST[0] + column * BAG_PITCH[0], BAG_FIRST[1] + row * BAG_PITCH[1]), False
        try:
            close_modals(window)
        except Failed:
            # The spoils stay open while the bag is too full to take them: the bag's
            # rows in them are pressed instead.
            row, column = divmod(args[0], SPOILS_BAG_COLUMNS)
            tile = (SPOILS_BAG_FIRST[0] + column * SPOILS_BAG_PITCH, SPOILS_BAG_FIRST[1] + row * SPOILS_BAG_PITCH)
            spoils = True
        if not spoils and battle:
            # While the wheels present a spin the page takes no press, and their
            # turning would pass for the tile's details opening.
            wait_for_spin_ready(window)
        click_until_it_acts(window, tile)
        click_until_it_acts(window, (args[1], DETAILS_BUTTONS_Y), args[2])
        if len(args) > 4:
            if args[4] == "none":
                raise Failed("the item's target is not among those its modal lists")
            row, column = divmod(args[4], TARGET_COLUMNS)
            click_until_it_acts(window, (TARGET_FIRST[0] + column * TARGET_PITCH, TARGET_FIRST[1] + row * TARGET_PITCH))
        if spoils:  # only the item's details close: the spoils stay
            window.xdotool("key", "Escape")
            window.settle(GUIDED_SETTLE)
        else:
            close_modals(window)
    elif kind == "loadout":
        page, row, change, where = args
        close_modals(window)
        if where == "battle":  # 配置 acts only while the wheels stand
            wait_for_spin_ready(window)
        click_until_it_acts(window, BATTLE_CONFIGURE if where == "battle" else ACTIONS_EDIT)
        for _ in range(page):  # six actions a page
            click_until_it_acts(window, LOADOUT_NEXT_PAGE)
        # A page opens on its first action inspected: a press on that row shows nothing new,
        # so the row is pressed once the modal stands still, and 装上轮盘/卸下 is what must act.
        window.settle(GUIDED_SETTLE)
        window.click((LOADOUT_FIRST_ROW[0], LOADOUT_FIRST_ROW[1] + row * LOADOUT_ROW_PITCH), GUIDED_SETTLE)
        click_until_it_acts(window, LOADOUT_EQUIP if change == "equip" else LOADOUT_UNEQUIP)
        click_until_it_acts(window, MODAL_CLOSE_LOADOUT)
    else:
        raise Failed(f"the window has no press for {words[0]}")


def winning_second(tool, character, searched=900, wins=3):
    """A second ahead whose seed (the character screen takes the clock's
    seconds) the automatic player wins with as the window plays, every command
    with its press: the shortest of the first few such; else one that reaches
    the final duel. WF_JOURNEY_SEED names one instead (found ahead by
    `wf_window_guide scan`), so a short run can be picked minutes before."""
    if os.environ.get("WF_JOURNEY_SEED"):
        seed = int(os.environ["WF_JOURNEY_SEED"])
        if seed < time.time() + 4:
            raise Failed(f"the seed {seed} is not ahead of the clock")
        print(f"figure: seed {seed} chosen ahead, {seed - time.time():.0f} s to wait", flush=True)
        return seed
    first = int(time.time()) + 20
    scan = subprocess.Popen([tool, "scan", character, str(first), str(searched)], stdout=subprocess.PIPE, text=True)
    won, reaching = [], None
    try:
        for line in scan.stdout:
            words = line.split()
            seed, commands = int(words[1].rstrip(":")), int(words[-1]) if words[-2] == "commands" else None
            if commands is None:  # a command without its press
                continue
            if " victory " in line:
                won.append((commands, seed))
                if len(won) >= wins:
                    break
            elif reaching is None and "final_duel 1" in line:
                reaching = seed
    finally:
        scan.kill()
        scan.wait()
    ahead = sorted(entry for entry in won if entry[1] > time.time() + 4)
    if ahead:
        print(f"figure: seed {ahead[0][1]} wins in {ahead[0][0]} commands", flush=True)
        return ahead[0][1]
    if reaching is None or reaching < time.time() + 4:
        raise Failed("no seed ahead wins or reaches the final duel")
    return reaching


def play_whole_journey(window, tool, character, row):
    """One run from the character screen to its result and its replay, every
    decision the automatic player's, every command a press in this window."""
    began = time.monotonic()
    window.shot("start_screen")
    step(window, "characters", lambda: window.click(START_NEW_RUN))
    step(window, "character_chosen",
         lambda: window.click((CHARACTER_FIRST[0], CHARACTER_ROWS[0] + row * CHARACTER_ROWS[1]), 0.5))
    seed = winning_second(tool, character)
    window.xdotool("mousemove", "--window", window.window, *(str(v) for v in CHARACTER_START))
    time.sleep(max(0.0, seed + 0.3 - time.time()))
    step(window, "run_started", lambda: (window.xdotool("click", "1"), window.settle(3.0)),
         lambda: window.wait_for_file("saves/resume.save"))
    guide = Guide(tool, character, os.path.join(window.data, "wayfarer", "saves"))
    print(f"figure: seed {seed} ({character})", flush=True)
    commands, seen, last, recoveries = 0, set(), None, 0
    try:
        while True:
            words = guide.next()
            if words is None:
                break
            op = words[0]
            try:
                guide.check()
                press(window, words)
            except Failed as failure:
                # A press lost or misplaced: the window goes home and continues its
                # autosave, and the guide's twin with it (a few times at most).
                recoveries += 1
                if recoveries > MAX_RECOVERIES:
                    raise
                print(f"recovering from: {failure}", flush=True)
                window.shot(f"recovering_at_{op}")
                continue_autosave(window)
                guide.reload()
                continue
            commands += 1
            # A shot where something new comes: an operation first met, every
            # battle's start, the finale, and now and then along the way.
            new = op not in seen or op == "confirm" or (len(words) > 2 and words[-1] == "finale")
            if (new or commands % 20 == 0) and window.shots < SHOT_BUDGET:
                window.shot(f"{op}_{commands}")
            if commands % 50 == 0:
                print(f"at command {commands} ({time.monotonic() - began:.0f} s): {' '.join(words)}", flush=True)
            seen.add(op)
            last = words
            guide.send("done")
        guide.check()
    except Failed:
        window.shot(f"stopped_at_{last[0] if last else 'start'}")
        raise
    finally:
        guide.close()
    print(f"figure: {commands} commands pressed in {time.monotonic() - began:.0f} s, "
          f"{recoveries} times continued from the autosave", flush=True)
    window.settle(2.0)
    if not window.result_open():  # the result shades the page as a notice does, and stays
        window.dismiss_notices()
    play_result_and_replay(window, seconds=1800)  # a whole journey replays for minutes
    # From the replay's end a step back: the player seeks to the command before.
    step(window, "run_replay_result_closed", lambda: window.click(RESULT_CLOSE, 0.5))
    step(window, "run_replay_seek", lambda: (window.click(PLAYBACK_PREVIOUS, 3.0), window.dismiss_notices()))
    print(f"figure: the whole journey with its replay in {time.monotonic() - began:.0f} s", flush=True)
    print(f"figure: peak resident memory {window.memory('VmHWM')} MB", flush=True)


def stages_played(saves, whole):
    """(stage directory, its play) in the journey's order; CI plays the shipped game's stages."""
    plays = []
    for stage in sorted(glob.glob(os.path.join(saves, "[0-9][0-9]_*"))):
        name = os.path.basename(stage)[3:]
        if name in ("recipe", "draw"):
            plays.append((stage, lambda window, stage=stage, name=name: play_draw(window, stage, name)))
        elif name == "merchant":
            plays.append((stage, lambda window, stage=stage: play_merchant(window, stage)))
        elif name == "first_clash":
            def clash_to_result(window):
                play_clash(window)
                play_result_and_replay(window)
            plays.append((stage, clash_to_result))
        elif whole and name.startswith("region_"):
            plays.append((stage, lambda window, name=name: play_page(window, name)))
        elif whole and name == "late_clash":
            plays.append((stage, lambda window, name=name: play_late_clash(window, name)))
        elif whole and name == "final_duel":
            plays.append((stage, lambda window, name=name: play_final_duel(window, name)))
    return plays


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        return 2
    for tool in ("Xvfb", "xdotool", "xwd"):
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is not installed")
            return SKIPPED
    game, replay_tool, saves_tool, out = (os.path.abspath(path) for path in sys.argv[1:5])
    os.makedirs(out, exist_ok=True)
    for old in glob.glob(os.path.join(out, "*.png")):
        os.remove(old)
    if os.environ.get("WF_CONTINUOUS_JOURNEY") == "1":
        return continuous(game, os.path.join(os.path.dirname(saves_tool), "wf_window_guide"), out)
    saves = os.path.join(out, "saves")
    subprocess.run([saves_tool, saves], check=True, timeout=600, stdout=subprocess.DEVNULL)
    runs = [(lambda data: subprocess.run([replay_tool, data], check=True, timeout=300), play)]
    for stage, run in stages_played(saves, os.environ.get("WF_WHOLE_JOURNEY") == "1"):
        runs.append((lambda data, stage=stage: shutil.copytree(os.path.join(stage, "wayfarer"), data), run))
    shots = 0
    for prepare, run in runs:
        window = None
        try:
            window = Window(game, prepare, out, shots)
            run(window)
        except (Failed, subprocess.SubprocessError) as failure:
            print(f"failed: {failure}", flush=True)
            return 1
        finally:
            status = window.close() if window else 0
            shots = window.shots if window else shots
        # Closed while a run is on: it must tear down cleanly, not abort.
        if status != 0:
            print(f"failed: the game ended with status {status} when it was closed", flush=True)
            return 1
    print(f"played in a real window; screenshots in {out}")
    return 0


def continuous(game, tool, out, character="character.rival_traveler"):
    row = []
    def prepare(data):
        answer = subprocess.run([tool, "prepare", character, data], check=True, capture_output=True, text=True,
                                timeout=60).stdout.split()
        row.append(int(answer[1]))
    window = None
    Window.pace = 0.2
    try:
        window = Window(game, prepare, out)
        play_whole_journey(window, tool, character, row[0])
    except (Failed, subprocess.SubprocessError) as failure:
        print(f"failed: {failure}", flush=True)
        return 1
    finally:
        status = window.close() if window else 0
    if status != 0:
        print(f"failed: the game ended with status {status} when it was closed", flush=True)
        return 1
    print(f"played one whole journey in a real window; screenshots in {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
