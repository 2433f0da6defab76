// Compiled only so that the shared precompiled headers have a target to be built for.
