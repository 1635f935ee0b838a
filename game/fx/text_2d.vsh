// Text quads: positions in window space (clip space as it stands), texture
// coordinates into the group's glyph atlas, and the text's colour.
#version 330 core

layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texture_coordinate;
layout(location = 2) in vec4 colour;

out vec2 atlas_coordinate;
out vec4 text_colour;

void main()
{
    gl_Position = vec4(position, 0.0, 1.0);
    atlas_coordinate = texture_coordinate;
    text_colour = colour;
}
