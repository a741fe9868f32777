# Sources of Quillmere/physics, listed one per line.
target_sources(Quillmere PRIVATE
)
