#!/bin/sh
# Set everything up and start the game on the bundled content.
set -e
root=$(cd "$(dirname "$0")" && pwd)
"$root/tools/bootstrap.sh" build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cd "$root/build/data"
exec "$root/build/quorin" "$@"
