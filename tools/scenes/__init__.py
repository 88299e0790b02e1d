"""The scene generator's builders (tools/make-scenes)."""
