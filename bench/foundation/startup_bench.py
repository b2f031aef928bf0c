#!/usr/bin/env python3
"""Time from process start to the first frame: the app with a restored backend session beside a
bare Qt Quick window built the same way, alternating, in one run; on a first start (no profile)
and with a stored profile, where it also times Insights showing its first offer card with the
message field enabled. Needs a display (run under
xvfb-run) and the build tree (default: build/)."""
import json, os, statistics, subprocess, sys, tempfile, time, urllib.request

build = sys.argv[1] if len(sys.argv) > 1 else "build"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 15
probe = os.path.join(build, "bench", "startup_probe")
backend = subprocess.Popen([os.path.join(build, "tools", "local-backend", "local-backend"), "--port", "0"],
                           stdout=subprocess.PIPE, text=True)
url = backend.stdout.readline().strip().split("listening on ")[1]
try:
    anon, email, password = "local-anon-key", "demo@quorvane.local", "local-demo-password"
    req = urllib.request.Request(url + "/auth/v1/token?grant_type=password",
                                 data=json.dumps({"email": email, "password": password}).encode(),
                                 headers={"apikey": anon, "Content-Type": "application/json"})
    grant = json.load(urllib.request.urlopen(req))
    tmp = tempfile.mkdtemp()
    session = os.path.join(tmp, "session.json")
    with open(session, "w") as f:
        json.dump({"access_token": grant["access_token"], "refresh_token": grant["refresh_token"],
                   "expires_at": grant["expires_at"]}, f)
    env = dict(os.environ, QUORVANE_SUPABASE_URL=url, QUORVANE_SUPABASE_ANON_KEY=anon, QUORVANE_EMAIL=email,
               QUORVANE_PASSWORD=password, QUORVANE_GEMINI_API_KEY="local-gemini-key")

    def once(args, until="first-frame"):
        """Milliseconds from the probe's start to the line `until` it prints."""
        start = time.perf_counter()
        p = subprocess.Popen([probe] + args, stdout=subprocess.PIPE, text=True, env=env)
        while True:
            line = p.stdout.readline()
            if not line or until in line:
                break
        elapsed = time.perf_counter() - start
        p.wait(timeout=30)
        if until not in line:
            raise SystemExit("probe failed before %s (exit %s)" % (until, p.returncode))
        return elapsed * 1000

    def report(what, app_times, bare_times):
        print("%s, median of %d runs: quorvane %.0f ms, bare Qt Quick window %.0f ms (difference %.0f ms)"
              % (what, runs, statistics.median(app_times), statistics.median(bare_times),
                 statistics.median(app_times) - statistics.median(bare_times)))

    # A first start: no profile yet, the welcome screen.
    app_times, bare_times = [], []
    for i in range(runs):
        app_times.append(once(["quorvane", os.path.join(tmp, "store"), session]))
        bare_times.append(once(["bare"]))
    report("first frame, no profile", app_times, bare_times)

    # Every later start: a stored profile, an empty conversation, Insights with its first offer card
    # and the message field enabled.
    profile_store = os.path.join(tmp, "profile-store")
    subprocess.run([probe, "seed", profile_store, session], env=env, check=True, timeout=30,
                   stdout=subprocess.DEVNULL)
    first_times, ready_times, bare_times = [], [], []
    for i in range(runs):
        first_times.append(once(["insights", profile_store, session]))
        ready_times.append(once(["insights", profile_store, session], "insights-ready"))
        bare_times.append(once(["bare"]))
    report("first frame, stored profile", first_times, bare_times)
    report("Insights with its first card and the message field enabled", ready_times, bare_times)
finally:
    backend.terminate()
