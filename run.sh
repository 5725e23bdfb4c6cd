#!/bin/sh
# Set everything up and start the game on the bundled content.
set -e
root=$(cd "$(dirname "$0")" && pwd)
"$root/tools/bootstrap.sh" build -DCMAKE_BUILD_TYPE=RelWithDebInfo

# Music: the game hands its songs to the MIDI player timidity, which needs an
# instrument set.  Both are installed when missing; without them the game
# still runs, silently.
music=""
command -v timidity >/dev/null 2>&1 || music="$music timidity"
[ -d /usr/share/midi/freepats ] || music="$music freepats"
if [ -n "$music" ]; then
  echo "Installing the music player:$music"
  sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  { $sudo apt-get update -q && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q $music; } ||
    echo "Could not install$music; the game plays without music."
fi

cd "$root/build/data"
exec "$root/build/quorin" "$@"
