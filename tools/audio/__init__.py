"""Audio pipeline for the lesson sounds: tables, MIDI, composition, speech and signal tools."""
