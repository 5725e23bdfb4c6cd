#pragma once
// The software renderer and 2-D drawing (filled in by the renderer).
